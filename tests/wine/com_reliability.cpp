// Reliability of the COM side: many create-call-release cycles, memory across them,
// several apartments at once, and every UTF-16 code unit in a digit pair.
// clang-format off
#include <windows.h>
#include <psapi.h>  // needs windows.h before it
// clang-format on

#include <string>
#include <vector>

#include "ComTestSupport.h"
#include "component/Tessarine.h"

namespace comtest {

using tessarine::com::kClsid;
using tessarine::com::kIid;

namespace {

constexpr int kCycles = 10000;
// These cycles run before the first measurement, so that memory allocated once and then kept does
// not count as growth.
constexpr int kWarmUpCycles = 1000;

// One call of a cycle: method, input and what it must give.
struct CycleCall {
  // Index into kMethodTable and the slot number handed to CallSlot.
  int method;
  std::wstring input;
  HRESULT hr;
  // Compared only when the call succeeds; after a failure the result pointer must still be null
  // instead.
  std::wstring text;
};

// Gives 32 calls: 13 methods with a good and an overlong input each, then six for particular code
// pages. Method names are turned into indexes by MethodIndex.
std::vector<CycleCall> CycleCalls() {
  const HRESULT overflow = static_cast<HRESULT>(0x800A0006u);
  const HRESULT subscript = static_cast<HRESULT>(0x800A0009u);
  std::wstring overLong;
  // 8192 groups of 4 characters make 32768 characters, one more than a signed 16-bit integer can
  // hold.
  for (int i = 0; i < 8192; ++i) overLong += L"0x41";
  std::vector<CycleCall> calls;
  for (int m = 0; m < 13; ++m) {
    // 0x41 is 65 and 0x42 is 66, and the same text is expected whichever method converts them.
    calls.push_back({m, L"0x410x42", S_OK, L"&#65;&#66;"});
    calls.push_back({m, overLong, overflow, L""});
  }
  calls.push_back({MethodIndex("ToString1251"), L"0xCF0xF0", S_OK, L"&#1055;&#1088;"});
  // The loop above expects 0x41 to convert in each method, so the failure here must come from the
  // second group.
  calls.push_back({MethodIndex("ToString1253"), L"0x410xFF", subscript, L""});
  calls.push_back({MethodIndex("ToString1250"), L"0x410x7F", subscript, L""});
  // In the three double-byte code pages 0x81 opens a two-byte character and 0x01 cannot complete
  // it.
  calls.push_back({MethodIndex("ToString932"), L"0x810x01", subscript, L""});
  calls.push_back({MethodIndex("ToString949"), L"0x810x01", subscript, L""});
  calls.push_back({MethodIndex("ToString950"), L"0x810x01", subscript, L""});
  return calls;
}

// The inputs as BSTRs, made once so that the cycles allocate only what the server does.
struct PreparedCalls {
  // Filled before the constructor body runs, which reads it to build inputs. Entry i of inputs
  // belongs to entry i of calls, so neither may be reordered alone.
  std::vector<CycleCall> calls = CycleCalls();
  std::vector<BSTR> inputs;
  Bstr invokeInput{L"0xCF0xF0"};
  PreparedCalls() {
    for (const CycleCall& c : calls) {
      inputs.push_back(SysAllocStringLen(c.input.data(), static_cast<UINT>(c.input.size())));
    }
  }
  // The destructor frees raw BSTRs, so a copy would free them a second time.
  PreparedCalls(const PreparedCalls&) = delete;
  PreparedCalls& operator=(const PreparedCalls&) = delete;
  ~PreparedCalls() {
    for (BSTR input : inputs) SysFreeString(input);
  }
};

// One cycle: create, call every entry and once through Invoke, release. Returns the
// number of calls that did not give what they must.
int RunCycle(const PreparedCalls& prepared, std::string* firstProblem) {
  Ptr<_Tessarine> object;
  const HRESULT created = CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, kIid, object.outv());
  if (FAILED(created)) {
    if (firstProblem && firstProblem->empty()) *firstProblem = "CoCreateInstance " + Hr(created);
    return 1;
  }
  int wrong = 0;
  for (std::size_t i = 0; i < prepared.calls.size(); ++i) {
    const CycleCall& c = prepared.calls[i];
    // The server gets the address of this local copy. Comparing it afterwards shows whether the
    // server replaced the string, which must not happen because the prepared BSTR is used again in
    // the next cycle.
    BSTR input = prepared.inputs[i];
    BSTR result = nullptr;
    const HRESULT hr = CallSlot(object.get(), c.method, &input, &result);
    const bool ok =
        hr == c.hr && input == prepared.inputs[i] && (FAILED(hr) ? result == nullptr : FromBstr(result) == c.text);
    // Runs for failed calls too, since SysFreeString accepts null.
    SysFreeString(result);
    if (!ok) {
      ++wrong;
      if (firstProblem && firstProblem->empty()) {
        *firstProblem = std::string(kMethodTable[c.method].name) + "(\"" + Show(c.input, 20) + "\") gave " + Hr(hr);
      }
    }
  }
  VARIANT arg;
  // The variant only borrows the prepared BSTR, so it is never cleared; VariantClear would free a
  // string that later cycles still use.
  V_VT(&arg) = VT_BSTR;
  V_BSTR(&arg) = prepared.invokeInput.get();
  // One positional argument and no named ones.
  DISPPARAMS params{&arg, nullptr, 1, 0};
  VARIANT result;
  VariantInit(&result);
  const HRESULT hr =
      object->Invoke(0x60030007, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
  if (hr != S_OK || V_VT(&result) != VT_BSTR || FromBstr(V_BSTR(&result)) != L"&#1055;&#1088;") ++wrong;
  // Frees the returned string. Without this each cycle would leak one BSTR and the heap check
  // would blame the server. VariantInit makes the call valid even when Invoke stores nothing.
  VariantClear(&result);
  return wrong;
}

// Bytes in use in all of the process's heaps.
SIZE_T HeapBytesInUse() {
  HANDLE heaps[256];
  const DWORD count = GetProcessHeaps(256, heaps);
  SIZE_T total = 0;
  for (DWORD i = 0; i < count && i < 256; ++i) {
    // The lock keeps other threads from changing the heap during the walk. A heap that cannot be
    // locked is left out of the sum.
    if (!HeapLock(heaps[i])) continue;
    // A zeroed entry tells HeapWalk to start at the beginning; each call then continues from the
    // entry before.
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry)) {
      // Free and uncommitted ranges are skipped, so the sum follows live allocations and not the
      // size the heap has reserved.
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return total;
}

SIZE_T PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  // The size tells the function that the extended structure is passed, which is what makes
  // PrivateUsage available.
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  // Wine leaves PrivateUsage at 0 and reports the same figure as PagefileUsage.
  return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

void CycleTests(const Context& context) {
  // Built before the first measurement and destroyed after the last, so its strings are in both
  // figures and cancel out.
  PreparedCalls prepared;
  std::string problem;
  int wrong = 0;
  // Wrong calls during the warm-up count as well; only the memory figures ignore it.
  for (int i = 0; i < kWarmUpCycles; ++i) wrong += RunCycle(prepared, &problem);
  const SIZE_T heapBefore = HeapBytesInUse();
  const SIZE_T privateBefore = PrivateBytes();
  for (int i = 0; i < kCycles; ++i) wrong += RunCycle(prepared, &problem);
  const SIZE_T heapAfter = HeapBytesInUse();
  const SIZE_T privateAfter = PrivateBytes();
  // A failing call can leave an error object on this thread. It is dropped before the module is
  // asked whether it can unload.
  SetErrorInfo(0, nullptr);

  Check(wrong == 0,
        std::to_string(kCycles) + " create, call and release cycles on all methods, good and failing inputs",
        std::to_string(wrong) + " wrong calls, first: " + problem);
  const HRESULT unload = context.canUnloadNow();
  Check(unload == S_OK, "DllCanUnloadNow after the cycles", Hr(unload));

  // A leak of a few bytes per cycle shows as tens of kilobytes here.
  const long long heapGrowth = static_cast<long long>(heapAfter) - static_cast<long long>(heapBefore);
  // Converted to signed before subtracting, because memory may also shrink and an unsigned
  // difference would then wrap to a huge value.
  const long long privateGrowth = static_cast<long long>(privateAfter) - static_cast<long long>(privateBefore);
  Check(heapGrowth < 16 * 1024, "heap memory does not grow across the cycles",
        std::to_string(heapGrowth) + " bytes more");
  // About 52 bytes per cycle. The limit is wider than for the heap because private memory grows in
  // whole pages.
  Check(privateGrowth < 512 * 1024, "private bytes do not grow across the cycles",
        std::to_string(privateGrowth) + " bytes more");
  std::printf("info: heap in use %lu -> %lu bytes, private bytes %lu -> %lu\n", static_cast<unsigned long>(heapBefore),
              static_cast<unsigned long>(heapAfter), static_cast<unsigned long>(privateBefore),
              static_cast<unsigned long>(privateAfter));
}

// ---------------------------------------------------------------------------------------
// Several single-threaded apartments at once.

constexpr int kThreads = 6;
// With 32 calls per round this makes 9600 calls per thread and 57600 in all.
constexpr int kThreadRounds = 300;

// The event and the counter are shared by the threads, so the counter is changed only with
// InterlockedIncrement; seed differs per thread.
struct ThreadJob {
  HANDLE start = nullptr;
  LONG* wrong = nullptr;
  int seed = 0;
};

// Creates its objects in its own apartment, waits for the common start, then calls them in turn
// and checks each result and error description.
DWORD WINAPI ApartmentWorker(void* parameter) {
  const auto* job = static_cast<const ThreadJob*>(parameter);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    // The inner block ends before CoUninitialize, so the objects are released while the apartment
    // still exists.
    PreparedCalls prepared;
    Ptr<_Tessarine> objects[2];
    for (auto& object : objects) {
      if (FAILED(CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, kIid, object.outv()))) {
        // A failed creation is counted here, and the loop condition then skips the rounds instead
        // of calling through a null pointer.
        InterlockedIncrement(job->wrong);
      }
    }
    WaitForSingleObject(job->start, INFINITE);
    for (int round = 0; round < kThreadRounds && objects[0] && objects[1]; ++round) {
      // Alternates between the two objects. Thread 0 starts with object 0 and thread 1 with object
      // 1.
      _Tessarine* object = objects[(round + job->seed) % 2].get();
      for (std::size_t i = 0; i < prepared.calls.size(); ++i) {
        const CycleCall& c = prepared.calls[i];
        BSTR input = prepared.inputs[i];
        BSTR result = nullptr;
        const HRESULT hr = CallSlot(object, c.method, &input, &result);
        bool ok = hr == c.hr && (FAILED(hr) ? result == nullptr : FromBstr(result) == c.text);
        if (FAILED(hr)) {
          // The error information is the thread's own.
          Ptr<IErrorInfo> info;
          Bstr description;
          // GetErrorInfo also takes the error object off the thread, so a description left by an
          // earlier call cannot pass for this one.
          if (GetErrorInfo(0, info.out()) == S_OK && info) info->GetDescription(description.out());
          // CycleCalls expects only two failure codes, so whatever is not overflow must be the
          // subscript error.
          const wchar_t* expected = hr == static_cast<HRESULT>(0x800A0006u) ? L"Overflow" : L"Subscript out of range";
          ok = ok && description.str() == expected;
        }
        SysFreeString(result);
        if (!ok) InterlockedIncrement(job->wrong);
      }
    }
  }
  CoUninitialize();
  return 0;
}

void ApartmentTests() {
  LONG wrong = 0;
  // Manual reset, so one SetEvent releases all the threads, including one that reaches the wait
  // late.
  HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The jobs and the counter live on this stack frame, which is valid only because the function
  // waits for the threads to end before it returns.
  ThreadJob jobs[kThreads];
  HANDLE threads[kThreads];
  for (int i = 0; i < kThreads; ++i) {
    jobs[i] = {start, &wrong, i};
    threads[i] = CreateThread(nullptr, 0, ApartmentWorker, &jobs[i], 0, nullptr);
  }
  SetEvent(start);
  WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
  for (HANDLE thread : threads) CloseHandle(thread);
  CloseHandle(start);
  Check(wrong == 0,
        std::to_string(kThreads) + " apartment threads creating and calling objects at once give correct results",
        std::to_string(wrong) + " wrong calls");
}

// ---------------------------------------------------------------------------------------
// Every UTF-16 code unit as the third and as the fourth character of a group.

// The byte a digit pair gives by the number-reading rules: hexadecimal digits 0-9 A-F a-f,
// blanks (space, tab, line feed) dropped, anything else ends the number.
int DigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n'; }

// Examples: "41" gives 65, "4G" gives 4, " 1" gives 1 and "G1" gives 0. A blank in fourth place
// also leaves the third digit alone, so "4 " gives 4.
int PairByte(wchar_t third, wchar_t fourth) {
  const int d3 = DigitValue(third);
  const int d4 = DigitValue(fourth);
  if (d3 >= 0) return d4 >= 0 ? d3 * 16 + d4 : d3;
  if (IsBlank(third)) return d4 >= 0 ? d4 : 0;
  return 0;
}

// What the library gives for the single byte `value` in code page 1256, which maps
// every byte: the same text the server must give for a pair that reads as that byte.
std::wstring LibraryText(int value) {
  // The upper four bits choose the third character and the lower four the fourth: 0xCF becomes
  // "0xCF".
  static const char kDigits[] = "0123456789ABCDEF";
  const std::u16string input = {u'0', u'x', static_cast<char16_t>(kDigits[value >> 4]),
                                static_cast<char16_t>(kDigits[value & 15])};
  const tessarine::ConversionResult result =
      tessarine::Tessarine::Convert(tessarine::Method::ToString1256, std::u16string_view(input));
  return result.text ? std::wstring(result.text->begin(), result.text->end()) : L"<failed>";
}

void CodeUnitTests(const Context& context) {
  Ptr<_Tessarine> object;
  CreateDirect(context, object.out());
  if (!object) return;
  const int method = MethodIndex("ToString1256");
  std::vector<std::wstring> byByte(256);
  // Computed once, so the 131072 calls below only look up their expected text.
  for (int value = 0; value < 256; ++value) byByte[static_cast<std::size_t>(value)] = LibraryText(value);

  for (const bool third : {true, false}) {
    int wrong = 0;
    std::string first;
    wchar_t group[4] = {L'0', L'x', L'4', L'1'};
    // One BSTR is edited in place for the whole pass. Its length is stored apart from the text, so
    // it stays 4 even when the tested unit is U+0000.
    BSTR input = SysAllocStringLen(group, 4);
    // The counter is wider than 16 bits; a 16-bit one would wrap after 0xFFFF and the loop would
    // never end.
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
      const auto c = static_cast<wchar_t>(unit);
      // The other digit stays fixed: the first pass tests "0x?1" and the second "0x4?". The letter
      // G therefore expects byte 0 in the first and byte 4 in the second.
      input[2] = third ? c : L'4';
      input[3] = third ? L'1' : c;
      const int expected = PairByte(input[2], input[3]);
      BSTR passed = input;
      BSTR result = nullptr;
      const HRESULT hr = CallSlot(object.get(), method, &passed, &result);
      const std::wstring text = FromBstr(result);
      SysFreeString(result);
      if (hr != S_OK || text != byByte[static_cast<std::size_t>(expected)]) {
        // Only the first mismatch is described, since one broken rule can fail for thousands of
        // units.
        if (wrong++ == 0) {
          first = "U+" + Hex(unit).substr(6) + " gave " + Hr(hr) + " \"" + Show(text) + "\", expected byte " +
                  std::to_string(expected);
        }
      }
    }
    SysFreeString(input);
    Check(wrong == 0,
          std::string("every code unit U+0000..U+FFFF as the ") + (third ? "third" : "fourth") +
              " character gives the byte of the parsing rules",
          std::to_string(wrong) + " wrong, first: " + first);
  }
}

}  // namespace

void ReliabilityTests(const Context& context) {
  CycleTests(context);
  ApartmentTests();
  CodeUnitTests(context);
  // Asked again because CodeUnitTests has created another object since the earlier check, and it
  // is released by now.
  const HRESULT unload = context.canUnloadNow();
  Check(unload == S_OK, "DllCanUnloadNow at the end", Hr(unload));
}

}  // namespace comtest
