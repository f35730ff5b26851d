// WriteString: a text in a chosen encoding, behind its byte-order mark.
#include "binary_file.h"

#include "failure_reporting.h"
#include "file_transfers.h"
#include "interface_boundary.h"
#include "text_encoders.h"

using brindlemoss::InterfaceBoundary;

bool CBinaryFile::WriteByteOrderMark(HANDLE file, UTIL_ENCODE_TYPE type) noexcept
{
    const TextEncoding* encoding = FindEncoding(NumberOf(type));
    if (!encoding) return false;
    const ByteOrderMark& mark = encoding->mark;
    if (mark.length == 0) return true;
    return WriteAll(file, mark.bytes, mark.length);
}

HRESULT STDMETHODCALLTYPE CBinaryFile::WriteString(BSTR filename, BSTR data, UTIL_ENCODE_TYPE type)
{
    return InterfaceBoundary([&]() -> HRESULT {
        if (!filename) return E_POINTER;
        if (RefusesUntrustedCallers()) return E_ACCESSDENIED;
        const TextEncoding* encoding = FindEncoding(NumberOf(type));
        if (!encoding) return E_INVALIDARG;
        // A text with a whole code unit must have an even byte length. This
        // is tested before the file is touched, so a refused text leaves an
        // existing file as it was.
        const bool empty = SysStringLen(data) == 0;
        if (!empty && SysStringByteLen(data) % 2 != 0) return E_INVALIDARG;
        // So is a text whose encoding would not fit in a size.
        if (!EncodedSizeFits(*encoding, data)) return E_OUTOFMEMORY;

        if (!CreateParentDirectories(filename)) return ReportFailure(kCreateFailed);
        UniqueFileHandle file = OpenForWriting(filename);
        if (!file) return ReportFailure(kOpenFileFailed);
        if (!WriteByteOrderMark(file.get(), type)) return ReleaseThenReport(kWriteFileFailed, file);
        if (empty) return S_OK;

        const EncodeOutcome outcome = encoding->encoder(file.get(), data);
        file.reset();
        if (outcome == EncodeOutcome::kOutOfMemory) return E_OUTOFMEMORY;
        if (outcome == EncodeOutcome::kNotWritten) return ReportFailure(kWriteFileFailed);
        return S_OK;
    });
}
