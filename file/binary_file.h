// CBinaryFile: the class of BinaryFile objects. Its methods, its creation
// function and its error-information support are in this folder; its COM
// identity comes from the object framework in server/.
#pragma once

#include "Brindlemoss.h"
#include "com_class.h"
#include "dispatch_impl.h"
#include "object_safety.h"
#include "unique_resource.h"

#include <cstdio>

// How the file that Write and WriteString replace came to be open.
enum class WriteTargetOutcome {
    kOpened,
    kFoldersNotMade, // as CreateParentDirectories would be false
    kNotOpened,      // every folder above it exists, the open failed
};

class CBinaryFile
    : public ComClass<CComSingleThreadModel, IBinaryFile, ISupportErrorInfo,
                      IDispatchImpl<IBinaryFile, &IID_IBinaryFile, &LIBID_BrindlemossLib, 1, 0>,
                      IObjectSafetyImpl<CBinaryFile, INTERFACESAFE_FOR_UNTRUSTED_CALLER |
                                                         INTERFACESAFE_FOR_UNTRUSTED_DATA>> {
public:
    // ISupportErrorInfo: S_OK for IID_IBinaryFile alone.
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override;

    // IBinaryFile
    HRESULT STDMETHODCALLTYPE Read(BSTR filename, VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE Write(BSTR filename, VARIANT data) override;
    HRESULT STDMETHODCALLTYPE WriteString(BSTR filename, BSTR data, UTIL_ENCODE_TYPE type) override;

    // Makes every missing directory above `filename`, from the top down.
    // False when the name cannot be resolved, its full path has 1023
    // characters or more, or a directory cannot be created.
    static bool CreateParentDirectories(const wchar_t* filename) noexcept;

    // Opens `filename` for writing (OpenForWriting) below its parent
    // directories: the outcome of CreateParentDirectories followed by the
    // open, in every case, with no test of a folder when the open succeeds
    // at once.
    static WriteTargetOutcome OpenWriteTarget(const wchar_t* filename,
                                              brindlemoss::UniqueFileHandle& file) noexcept;

protected:
    CBinaryFile() noexcept = default;

private:
    // A host that has told the object its callers may be untrusted (a web
    // page, say) gets no file access at all: the object would otherwise hand
    // any page the user's whole disk.
    bool RefusesUntrustedCallers() const noexcept
    {
        return (SafetyOptions() & INTERFACESAFE_FOR_UNTRUSTED_CALLER) != 0;
    }
};

// Makes a standalone object (no controller) or the inner object of an
// aggregate, and asks it for `iid` (IID_IUnknown when aggregated).
HRESULT CreateBinaryFileObject(IUnknown* controller, REFIID iid, void** result) noexcept;
