// Prints what the type library inside a built DLL declares, one line per
// fact, for the guide's checks of snippets that cannot run here:
//
//     type_library_dump <Brindlemoss.dll>
//
//     library <name>
//     type <name>
//     constant <enum member> <value>
//     method <name> <dispatch id> <required> <optional> <parameter names...>
//
// The counts are of the arguments that a caller passes: a retval parameter
// is the call's result, not an argument.
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <cstdio>
#include <string>

using Microsoft::WRL::ComPtr;

namespace {

std::string Narrow(const wchar_t* text)
{
    std::string narrow;
    for (; text && *text; ++text) narrow += static_cast<char>(*text < 128 ? *text : '?');
    return narrow;
}

struct OwnedBstr {
    BSTR text = nullptr;
    ~OwnedBstr() { SysFreeString(text); }
};

void PrintMethods(ITypeInfo* info)
{
    TYPEATTR* attributes = nullptr;
    if (FAILED(info->GetTypeAttr(&attributes))) return;
    for (UINT index = 0; index < attributes->cFuncs; ++index) {
        FUNCDESC* function = nullptr;
        if (FAILED(info->GetFuncDesc(index, &function))) continue;
        BSTR names[32] = {};
        UINT count = 0;
        info->GetNames(function->memid, names, 32, &count);
        int arguments = function->cParams;
        for (int p = 0; p < function->cParams; ++p) {
            if (function->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FRETVAL) --arguments;
        }
        int optional = 0;
        for (int p = 0; p < function->cParams; ++p) {
            if (function->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FOPT) ++optional;
        }
        std::printf("method %s %ld %d %d", Narrow(names[0]).c_str(), static_cast<long>(function->memid),
            arguments - optional, optional);
        for (UINT n = 1; n < count && static_cast<int>(n) <= arguments; ++n) std::printf(" %s", Narrow(names[n]).c_str());
        std::printf("\n");
        for (UINT n = 0; n < count; ++n) SysFreeString(names[n]);
        info->ReleaseFuncDesc(function);
    }
    info->ReleaseTypeAttr(attributes);
}

void PrintConstants(ITypeInfo* info, UINT count)
{
    for (UINT index = 0; index < count; ++index) {
        VARDESC* variable = nullptr;
        if (FAILED(info->GetVarDesc(index, &variable))) continue;
        OwnedBstr name;
        UINT found = 0;
        info->GetNames(variable->memid, &name.text, 1, &found);
        VARIANT value;
        VariantInit(&value);
        if (variable->varkind == VAR_CONST && SUCCEEDED(VariantChangeType(&value, variable->lpvarValue, 0, VT_I4))) {
            std::printf("constant %s %ld\n", Narrow(name.text).c_str(), static_cast<long>(value.lVal));
        }
        info->ReleaseVarDesc(variable);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: type_library_dump <dll>\n");
        return 2;
    }
    ComPtr<ITypeLib> library;
    HRESULT hr = LoadTypeLibEx(argv[1], REGKIND_NONE, &library);
    if (FAILED(hr)) {
        std::fprintf(stderr, "type_library_dump: LoadTypeLibEx: 0x%08lX\n", static_cast<unsigned long>(hr));
        return 1;
    }
    OwnedBstr libraryName;
    library->GetDocumentation(-1, &libraryName.text, nullptr, nullptr, nullptr);
    std::printf("library %s\n", Narrow(libraryName.text).c_str());
    for (UINT index = 0; index < library->GetTypeInfoCount(); ++index) {
        ComPtr<ITypeInfo> info;
        if (FAILED(library->GetTypeInfo(index, &info))) continue;
        OwnedBstr name;
        library->GetDocumentation(index, &name.text, nullptr, nullptr, nullptr);
        std::printf("type %s\n", Narrow(name.text).c_str());
        TYPEATTR* attributes = nullptr;
        if (FAILED(info->GetTypeAttr(&attributes))) continue;
        const TYPEKIND kind = attributes->typekind;
        const UINT variables = attributes->cVars;
        info->ReleaseTypeAttr(attributes);
        if (kind == TKIND_ENUM) PrintConstants(info.Get(), variables);
        if (kind == TKIND_DISPATCH) {
            // A dual interface's own methods are on its interface half.
            HREFTYPE reference = 0;
            ComPtr<ITypeInfo> half;
            if (SUCCEEDED(info->GetRefTypeOfImplType(-1, &reference)) &&
                SUCCEEDED(info->GetRefTypeInfo(reference, &half))) {
                PrintMethods(half.Get());
            }
        }
    }
    return 0;
}
