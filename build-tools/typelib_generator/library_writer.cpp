/*
 * Builds the library in memory through the platform's creation interface, saves it, then corrects
 * one number in the saved file. The library's own attributes come first, then three empty types,
 * then their contents, so that a type can refer to another that exists already. A failed step
 * throws out of WriteTypeLibrary and the later ones are not run.
 */
#include "library_writer.h"

#include "generation_failure.h"
#include "stored_enum_size.h"
#include "type_library_description.h"
#include "type_writers.h"

#include <wrl/client.h>

namespace brindlemoss::typelib_generator {

using Microsoft::WRL::ComPtr;
using namespace brindlemoss::type_library;

namespace {

ComPtr<ICreateTypeInfo> NewType(ICreateTypeLib2* library, const wchar_t* name, TYPEKIND kind)
{
    ComPtr<ICreateTypeInfo> type;
    Check(library->CreateTypeInfo(Text(name), kind, &type), L"creating the type", name);
    return type;
}

} // namespace

void WriteTypeLibrary(const wchar_t* path)
{
    ComPtr<ICreateTypeLib2> library;
    Check(CreateTypeLib2(kLibrary.syskind, path, &library), L"creating the library", path);
    Check(library->SetName(Text(kLibrary.name)), L"naming the library", kLibrary.name);
    Check(library->SetGuid(*kLibrary.guid), L"setting the GUID of", kLibrary.name);
    Check(library->SetVersion(kLibrary.version.major, kLibrary.version.minor), L"setting the version of",
        kLibrary.name);
    Check(library->SetDocString(Text(kLibrary.helpString)), L"setting the help string of", kLibrary.name);
    Check(library->SetLcid(kLibrary.lcid), L"setting the locale of", kLibrary.name);
    Check(library->SetLibFlags(kLibrary.libFlags), L"setting the flags of", kLibrary.name);

    // Clients enumerate the types in the order they are created here.
    constexpr UINT kEncodeTypeIndex = 2;
    // Creation order sets the index: the class is 0, the interface 1 and the enumeration 2, which
    // kEncodeTypeIndex has to match. If another type took index 2, StoreEnumerationSize would
    // throw on finding no enumeration there.
    const ComPtr<ICreateTypeInfo> binaryFileClass = NewType(library.Get(), kBinaryFileClass.name, TKIND_COCLASS);
    const ComPtr<ICreateTypeInfo> binaryFileInterface =
        NewType(library.Get(), kBinaryFileInterface.name, TKIND_INTERFACE);
    const ComPtr<ICreateTypeInfo> encodeType = NewType(library.Get(), kEncodeType.name, TKIND_ENUM);

    // Filled in the other way round, since each type refers to the one after it.
    WriteEnumeration(encodeType.Get(), kEncodeType);
    WriteInterface(binaryFileInterface.Get(), kBinaryFileInterface, encodeType.Get());
    WriteClass(binaryFileClass.Get(), kBinaryFileClass, binaryFileInterface.Get());

    Check(library->SaveAllChanges(), L"saving", path);
    // Has to follow the save, because it works on the bytes of the file and not on `library`.
    StoreEnumerationSize(path, kEncodeTypeIndex, kEncodeType.size);
}

} // namespace brindlemoss::typelib_generator
