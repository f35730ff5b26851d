// typelib_generator OUTPUT.tlb
//
// Writes Brindlemoss.tlb from resources/type_library_description.h through the
// platform's own type-library writer. Run under Wine at build time; OUTPUT is a
// Windows path. Any failure prints the step and its HRESULT and exits non-zero,
// so the build stops instead of embedding a partial library.
#include "generation_failure.h"
#include "library_writer.h"

#include <objbase.h>

#include <cstdio>
#include <new>

namespace {

// Ends the apartment however the generator leaves.
struct ComApartment {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComApartment()
    {
        if (SUCCEEDED(result)) CoUninitialize();
    }
};

int Fail(const wchar_t* message, HRESULT result)
{
    std::fwprintf(stderr, L"typelib_generator: %ls failed: HRESULT 0x%08lX\n", message,
        static_cast<unsigned long>(result));
    return 1;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fwprintf(stderr, L"usage: typelib_generator OUTPUT.tlb\n");
        return 2;
    }
    const ComApartment apartment;
    if (FAILED(apartment.result)) return Fail(L"CoInitializeEx", apartment.result);
    try {
        brindlemoss::typelib_generator::WriteTypeLibrary(argv[1]);
    } catch (const brindlemoss::typelib_generator::GenerationFailure& failure) {
        return Fail(failure.step.c_str(), failure.result);
    } catch (const std::bad_alloc&) {
        return Fail(L"allocating memory", E_OUTOFMEMORY);
    }
    return 0;
}
