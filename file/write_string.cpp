// WriteString: a text in a chosen encoding, behind its byte-order mark.
#include "binary_file.h"

#include "failure_reporting.h"
#include "method_boundary.h"
#include "file_transfers.h"
#include "text_encoders.h"

HRESULT STDMETHODCALLTYPE CBinaryFile::WriteString(BSTR filename, BSTR data, UTIL_ENCODE_TYPE type)
{
    return FileMethodBoundary([&]() -> HRESULT {
        if (!filename) return E_POINTER;
        if (RefusesUntrustedCallers()) return E_ACCESSDENIED;
        const TextEncoding* encoding = FindEncoding(NumberOf(type));
        if (!encoding) return E_INVALIDARG;
        // A text with a whole code unit must have an even byte length.
        const bool empty = SysStringLen(data) == 0;
        if (!empty && SysStringByteLen(data) % 2 != 0) return E_INVALIDARG;

        // The whole text is encoded before the file system is touched: a
        // text that cannot be encoded, or cannot be held, must not cost the
        // caller the file that it was meant to replace.
        EncodedText encoded;
        switch (EncodeWithMark(*encoding, data, encoded)) {
        case EncodeOutcome::kEncoded: break;
        case EncodeOutcome::kNotEncodable: return ReportFailure(kWriteFileFailed);
        case EncodeOutcome::kTooLarge:
        case EncodeOutcome::kOutOfMemory: return E_OUTOFMEMORY;
        }

        UniqueFileHandle file;
        switch (OpenWriteTarget(filename, file)) {
        case WriteTargetOutcome::kOpened: break;
        case WriteTargetOutcome::kFoldersNotMade: return ReleaseThenReport(kCreateFailed, encoded.bytes);
        case WriteTargetOutcome::kNotOpened: return ReleaseThenReport(kOpenFileFailed, encoded.bytes);
        }
        const bool complete = WriteAll(file.get(), encoded.bytes.get(), encoded.size);
        encoded.bytes.reset();
        file.reset();
        if (!complete) return ReportFailure(kWriteFileFailed);
        return S_OK;
    });
}
