// The identifiers of the component, written once. The type library (TessarineDll.idl), the
// registration code and the _IID_TESSARINE resource all take them from here: the IDL uses
// the macros as uuid attributes, the C++ code turns their text into GUIDs, and the build
// writes the resource bytes from this file. Keep each value a bare GUID on one line.
#ifndef TESSARINE_GUIDS_H
#define TESSARINE_GUIDS_H

#define TESSARINE_LIBID 111795D7-4C06-4BB6-80A1-82095031A27A
#define TESSARINE_CLSID 4933BFFF-BB48-4A53-ABCE-E2F4DA1B9172
#define TESSARINE_IID 0CAE04B4-C21F-4C96-A613-F5DAD787A4E3
#define TESSARINE_IID_V0 CC42E4D1-A7E3-4D84-8A74-EFAC19E6D944
#define TESSARINE_IID_V1 DDEC5E42-252F-4377-B3DE-84BB15489FFF
#define TESSARINE_IID_V2 A4695D91-22DF-44E8-B0A1-AB4ADB2C27CC
#define TESSARINE_IID_V3 BC5949C9-4594-4D63-9A93-7646EF132EAD

#endif
