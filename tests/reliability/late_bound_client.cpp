// A client process of its own for the fault tests: loads the DLL named on its
// command line as COM would, makes one late-bound and one early-bound call,
// and prints each step's result code, so that the parent sees what a process
// that starts after a change to the registry gets.
#include "Brindlemoss.h"
#include "apartment.h"
#include "export_of.h"
#include "unique_resource.h"

#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <cstdio>
#include <string>

using brindlemoss::UniqueBstr;
using Microsoft::WRL::ComPtr;

namespace {

std::wstring Wide(const char* text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
    if (length > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    return wide;
}

// The calls, in the apartment that main entered; everything they hold is
// released, and the library freed, before main leaves it.
int Run(char** argv)
{
    const brindlemoss::UniqueLibrary module(LoadLibraryW(Wide(argv[1]).c_str()));
    if (!module) return 4;
    using GetClassObjectExport = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    using CanUnloadNowExport = HRESULT(STDAPICALLTYPE*)();
    const auto getClassObject = ExportOf<GetClassObjectExport>(module.get(), "DllGetClassObject");
    const auto canUnloadNow = ExportOf<CanUnloadNowExport>(module.get(), "DllCanUnloadNow");
    if (!getClassObject || !canUnloadNow) return 5;

    HRESULT named = E_FAIL, invoked = E_FAIL, early = E_FAIL;
    {
        ComPtr<IClassFactory> factory;
        if (getClassObject(CLSID_BinaryFile, IID_IClassFactory, reinterpret_cast<void**>(factory.GetAddressOf())) !=
            S_OK) {
            return 6;
        }
        ComPtr<IDispatch> dispatch;
        const HRESULT created =
            factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(dispatch.GetAddressOf()));
        factory.Reset();
        if (created != S_OK) return 7;

        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[] = {const_cast<LPOLESTR>(L"WriteString")};
        named = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);

        const UniqueBstr lateName(SysAllocString(Wide(argv[2]).c_str()));
        const UniqueBstr earlyName(SysAllocString(Wide(argv[3]).c_str()));
        const UniqueBstr lateText(SysAllocString(L"late"));
        const UniqueBstr earlyText(SysAllocString(L"early"));
        // Last argument first.
        VARIANT arguments[2];
        arguments[0].vt = VT_BSTR;
        arguments[0].bstrVal = lateText.get();
        arguments[1].vt = VT_BSTR;
        arguments[1].bstrVal = lateName.get();
        DISPPARAMS parameters{arguments, nullptr, 2, 0};
        invoked = dispatch->Invoke(3, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr, nullptr,
                                   nullptr);

        ComPtr<IBinaryFile> file;
        early = dispatch.As(&file);
        if (file) early = file->WriteString(earlyName.get(), earlyText.get(), UTIL_ENCODE_TYPE_UTF16LE);
    }
    const HRESULT unloadable = canUnloadNow();

    std::printf("%08lX %08lX %08lX %08lX\n", static_cast<unsigned long>(named), static_cast<unsigned long>(invoked),
                static_cast<unsigned long>(early), static_cast<unsigned long>(unloadable));
    return 0;
}

} // namespace

// Arguments: the DLL, a file for the late-bound call, a file for the early-bound one.
int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    const Apartment apartment;
    if (!apartment.Entered()) return 3;
    return Run(argv);
}
