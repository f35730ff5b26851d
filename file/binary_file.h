// CBinaryFile: the three whole-file methods of IBinaryFile.
#pragma once

#include "Brindlemoss.h"

#include <cstdio>

class CBinaryFile : public IBinaryFile {
public:
    // IBinaryFile
    HRESULT STDMETHODCALLTYPE Read(BSTR filename, VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE Write(BSTR filename, VARIANT data) override;
    HRESULT STDMETHODCALLTYPE WriteString(BSTR filename, BSTR data, UTIL_ENCODE_TYPE type) override;

    // Makes every missing directory above `filename`, from the top down.
    // False when the name cannot be resolved, its full path has 1023
    // characters or more, or a directory cannot be created.
    static bool CreateParentDirectories(const wchar_t* filename) noexcept;

    // Writes the byte-order mark of `type` (none for the code page) in one
    // transfer; true when it was written whole.
    static bool WriteByteOrderMark(FILE* stream, UTIL_ENCODE_TYPE type) noexcept;
};
