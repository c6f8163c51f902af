' VBScript client of TessarineDll.Tessarine, run by run_wine_tests.sh with
'   cscript //nologo client.vbs registered     after regsvr32
'   cscript //nologo client.vbs unregistered   after regsvr32 /u
' Prints "PASS name" or "FAIL name: detail" per check and "vbscript: done" at the end;
' an uncaught error would end the script silently, so the caller looks for that line.
Option Explicit

Dim passed, failed
passed = 0
failed = 0

Sub Check(ok, name, detail)
  If ok Then
    passed = passed + 1
    WScript.Echo "PASS " & name
  Else
    failed = failed + 1
    WScript.Echo "FAIL " & name & ": " & detail
  End If
End Sub

' Calls a method by name with a variable, which VBScript passes as a variant by reference.
Function CallWith(o, method, text)
  Select Case method
    Case "ToString936": CallWith = o.ToString936(text)
    Case "ToString932": CallWith = o.ToString932(text)
    Case "ToString949": CallWith = o.ToString949(text)
    Case "ToString950": CallWith = o.ToString950(text)
    Case "ToString1256": CallWith = o.ToString1256(text)
    Case "ToString1255": CallWith = o.ToString1255(text)
    Case "ToString1250": CallWith = o.ToString1250(text)
    Case "ToString1251": CallWith = o.ToString1251(text)
    Case "ToString1253": CallWith = o.ToString1253(text)
    Case "ToString1254": CallWith = o.ToString1254(text)
    Case "ToString1257": CallWith = o.ToString1257(text)
    Case "ToString1258": CallWith = o.ToString1258(text)
    Case "ToString874": CallWith = o.ToString874(text)
  End Select
End Function

' Checks the outcome of the call just made: no error and the expected text.
Sub Expect(r, expected, name)
  Check Err.Number = 0 And r = expected, name, "Err " & Err.Number & " r=[" & r & "]"
  Err.Clear
End Sub

' unit repeated count times, by doubling (concatenating in a loop is slow).
Function Repeat(unit, count)
  Dim s, part, n
  s = ""
  part = unit
  n = count
  Do While n > 0
    If n Mod 2 = 1 Then s = s & part
    part = part & part
    n = n \ 2
  Loop
  Repeat = s
End Function

Dim methods
methods = Array("ToString936", "ToString932", "ToString949", "ToString950", "ToString1256", "ToString1255", _
                "ToString1250", "ToString1251", "ToString1253", "ToString1254", "ToString1257", "ToString1258", _
                "ToString874")

Sub RegisteredTests()
  Dim o, o2, r, s, before, i, cases, c, method, longText
  On Error Resume Next
  Set o = CreateObject("TessarineDll.Tessarine")
  Check Err.Number = 0 And IsObject(o), "CreateObject(""TessarineDll.Tessarine"")", Err.Number & " " & Err.Description
  If Err.Number <> 0 Then Exit Sub
  Set o2 = CreateObject("TessarineDll.Tessarine")
  Check Not (o Is o2), "two CreateObject calls give two objects", ""
  On Error GoTo 0

  ' Literals, one per method. A failing call skips the rest of its line, so r stays Empty.
  On Error Resume Next
  r = Empty: r = o.ToString936("0x410xC40xE3"): Expect r, "&#65;&#20320;", "ToString936 literal"
  r = Empty: r = o.ToString932("0x820xA0"): Expect r, "&#12354;", "ToString932 literal"
  r = Empty: r = o.ToString949("0xB00xA1"): Expect r, "&#44032;", "ToString949 literal"
  r = Empty: r = o.ToString950("0xA40x40"): Expect r, "&#19968;", "ToString950 literal"
  r = Empty: r = o.ToString1256("0xC70xE40xD3"): Expect r, "&#1575;&#1606;&#1587;", "ToString1256 literal"
  r = Empty: r = o.ToString1255("0xE90xF1"): Expect r, "&#1497;&#1505;", "ToString1255 literal"
  r = Empty: r = o.ToString1250("0xA10xFF"): Expect r, "&#260;&#729;", "ToString1250 literal"
  r = Empty: r = o.ToString1251("0xCF0xF00xE80xE20xE50xF2"): Expect r, "&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;", "ToString1251 literal"
  r = Empty: r = o.ToString1253("0xC10xE1"): Expect r, "&#913;&#945;", "ToString1253 literal"
  r = Empty: r = o.ToString1254("0xD00xFD"): Expect r, "&#286;&#305;", "ToString1254 literal"
  r = Empty: r = o.ToString1257("0xC00xE0"): Expect r, "&#260;&#261;", "ToString1257 literal"
  r = Empty: r = o.ToString1258("0xC30xF5"): Expect r, "&#258;&#417;", "ToString1258 literal"
  r = Empty: r = o.ToString874("0xDB"): Expect r, "&#63681;", "ToString874 literal"
  On Error GoTo 0

  ' Variables: the same calls, and the variable keeps its value and type.
  cases = Array( _
    Array("ToString936", "0x410xC40xE3", "&#65;&#20320;"), _
    Array("ToString932", "0x820xA0", "&#12354;"), _
    Array("ToString949", "0xB00xA1", "&#44032;"), _
    Array("ToString950", "0xA40x40", "&#19968;"), _
    Array("ToString1256", "0xC70xE40xD3", "&#1575;&#1606;&#1587;"), _
    Array("ToString1255", "0xE90xF1", "&#1497;&#1505;"), _
    Array("ToString1250", "0xA10xFF", "&#260;&#729;"), _
    Array("ToString1251", "0xCF0xF0", "&#1055;&#1088;"), _
    Array("ToString1253", "0x410x000xFF", "&#65;"), _
    Array("ToString1254", "0xD00xFD", "&#286;&#305;"), _
    Array("ToString1257", "0xC00xE0", "&#260;&#261;"), _
    Array("ToString1258", "0xC30xF5", "&#258;&#417;"), _
    Array("ToString874", "0xDB", "&#63681;"))
  For Each c In cases
    s = c(1)
    before = s
    On Error Resume Next
    r = Empty
    r = CallWith(o, c(0), s)
    Check Err.Number = 0 And r = c(2) And s = before And VarType(s) = vbString, _
          c(0) & " with a variable", "Err " & Err.Number & " r=[" & r & "] s=[" & s & "]"
    On Error GoTo 0
  Next
  On Error Resume Next
  s = "0xCF0xF0"
  r = Empty: r = o2.ToString1251(s)
  Expect r, "&#1055;&#1088;", "the same text from a second object"

  ' The statement form discards the result.
  s = "0x41"
  o.ToString1251 s
  Check Err.Number = 0 And s = "0x41", "ToString1251 called as a statement", "Err " & Err.Number
  Err.Clear

  ' Every method: the empty text, and text that stops at a group that is not hexadecimal.
  For Each method In methods
    s = ""
    r = Empty: r = CallWith(o, method, s)
    Expect r, "", method & "("""")"
    s = "0x410xZZ0x42"
    r = Empty: r = CallWith(o, method, s)
    Expect r, "&#65;", method & "(""0x410xZZ0x42"")"
  Next

  ' Failures: Err.Number is the error number, the result stays empty, the variable keeps its value.
  s = "0x410xFF"
  r = Empty
  r = o.ToString1253(s)
  Check Err.Number = 9 And IsEmpty(r) And s = "0x410xFF", "ToString1253 with a variable fails with 9", _
        "Err " & Err.Number & " r=[" & r & "] s=[" & s & "]"
  Check Err.Description = "Subscript out of range", "the description of error 9", Err.Description
  Err.Clear
  r = Empty
  r = o.ToString1253("0x410xFF")
  Check Err.Number = 9 And IsEmpty(r), "ToString1253 with a literal fails with 9", "Err " & Err.Number
  Err.Clear
  r = Empty
  r = o.ToString1250("0x410x7F")
  Check Err.Number = 9 And IsEmpty(r), "ToString1250(""0x410x7F"") fails with 9", "Err " & Err.Number
  Err.Clear
  cases = Array(Array("ToString932", "0x820x3F"), Array("ToString949", "0xB00x01"), Array("ToString950", "0xA40xFF"))
  For Each c In cases
    s = c(1)
    r = Empty
    r = CallWith(o, c(0), s)
    Check Err.Number = 9 And IsEmpty(r) And s = c(1), c(0) & "(""" & c(1) & """) fails with 9", "Err " & Err.Number
    Err.Clear
  Next

  longText = Repeat("0x41", 8192)
  For Each method In methods
    s = longText
    r = Empty
    r = CallWith(o, method, s)
    Check Err.Number = 6 And IsEmpty(r) And s = longText, method & " with 32768 characters fails with 6", _
          "Err " & Err.Number
    Err.Clear
  Next
  Check Err.Number = 0, "Err is clear", ""
  s = Repeat("0x41", 8191) & "0x"
  r = Empty: r = o.ToString1251(s)
  Check Err.Number = 0 And r = Repeat("&#65;", 8191), "ToString1251 with 32766 characters", "Err " & Err.Number
  Err.Clear
  s = Repeat("0x41", 8191) & "0x4"
  r = Empty: r = o.ToString1251(s)
  Check Err.Number = 6 And IsEmpty(r), "ToString1251 with 32767 characters fails with 6", "Err " & Err.Number
  Err.Clear

  ' Only strings are accepted.
  i = 65
  r = Empty
  r = o.ToString1251(i)
  Check Err.Number = 13 And IsEmpty(r) And i = 65, "a number is a type mismatch", "Err " & Err.Number
  Err.Clear
  On Error GoTo 0
End Sub

Sub UnregisteredTests()
  Dim o
  On Error Resume Next
  Set o = CreateObject("TessarineDll.Tessarine")
  Check Err.Number = 429 And Not IsObject(o), "after unregistration CreateObject fails with 429", _
        "Err " & Err.Number & " " & Err.Description
  On Error GoTo 0
End Sub

If WScript.Arguments.Count = 1 Then
  If WScript.Arguments(0) = "unregistered" Then
    UnregisteredTests
  Else
    RegisteredTests
  End If
End If
WScript.Echo "vbscript: " & passed & " passed, " & failed & " failed"
WScript.Echo "vbscript: done"
