// Read and Write: whole byte files in one transfer.
#include "binary_file.h"

#include "byte_array.h"
#include "byte_buffer.h"
#include "failure_reporting.h"
#include "method_boundary.h"
#include "file_transfers.h"
#include "safe_array_access.h"

#include <cstring>

using brindlemoss::SafeArrayDataAccess;

HRESULT STDMETHODCALLTYPE CBinaryFile::Read(BSTR filename, VARIANT* pVal)
{
    return FileMethodBoundary([&]() -> HRESULT {
        if (!filename) return E_POINTER;
        if (!pVal) return E_POINTER;
        pVal->vt = VT_EMPTY;
        if (RefusesUntrustedCallers()) return E_ACCESSDENIED;

        UniqueFileHandle file = OpenForReading(filename);
        if (!file) return ReportFailure(kOpenFileFailed);

        const std::int32_t size = FileSize(file.get());
        if (size < 0) return E_OUTOFMEMORY;
        ByteBuffer buffer = AllocateBuffer(static_cast<std::size_t>(size));
        if (!buffer) return E_OUTOFMEMORY;

        const std::size_t read = ReadUpTo(file.get(), buffer.get(), static_cast<std::size_t>(size));
        file.reset();
        if (read != static_cast<std::size_t>(size)) return ReleaseThenReport(kReadFileFailed, buffer);

        SAFEARRAY* array = MakeByteArray(buffer.get(), static_cast<std::int32_t>(read));
        buffer.reset();
        if (!array) return E_OUTOFMEMORY;
        pVal->parray = array;
        pVal->vt = VT_ARRAY | VT_UI1;
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE CBinaryFile::Write(BSTR filename, VARIANT data)
{
    return FileMethodBoundary([&]() -> HRESULT {
        if (!filename) return E_POINTER;
        if (RefusesUntrustedCallers()) return E_ACCESSDENIED;

        SAFEARRAY* array = nullptr;
        if (!FindByteArray(data, &array)) return E_INVALIDARG;
        if (!array) return kUnusableByteArray;
        if (SafeArrayGetDim(array) != 1) return kUnusableByteArray;
        LONG upper = 0;
        LONG lower = 0;
        if (SafeArrayGetUBound(array, 1, &upper) != S_OK) return kUnusableByteArray;
        if (SafeArrayGetLBound(array, 1, &lower) != S_OK) return kUnusableByteArray;
        const std::int32_t count = ElementCount(lower, upper);
        if (count < 0) return kUnusableByteArray;

        const auto size = static_cast<std::size_t>(count);
        ByteBuffer buffer = AllocateBuffer(size);
        if (!buffer) return E_OUTOFMEMORY;
        {
            SafeArrayDataAccess access(array);
            if (!access.Locked()) return kUnusableByteArray;
            // A hand-made array may have no data block behind its bounds.
            if (size > 0 && !access.Data()) return kUnusableByteArray;
            // An empty array may have no block at all: nothing to copy.
            if (size > 0) std::memcpy(buffer.get(), access.Data(), size);
        }

        UniqueFileHandle file;
        switch (OpenWriteTarget(filename, file)) {
        case WriteTargetOutcome::kOpened: break;
        case WriteTargetOutcome::kFoldersNotMade: return ReleaseThenReport(kCreateFailed, buffer);
        case WriteTargetOutcome::kNotOpened: return ReleaseThenReport(kOpenFileFailed, buffer);
        }
        const bool complete = WriteAll(file.get(), buffer.get(), size);
        buffer.reset();
        file.reset();
        if (!complete) return ReportFailure(kWriteFileFailed);
        return S_OK;
    });
}
