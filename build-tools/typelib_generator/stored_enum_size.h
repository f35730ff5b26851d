// The platform's writer stores every enumeration with the size of a pointer,
// 8 bytes on SYS_WIN64 (4 on SYS_WIN32), and no creation call changes it;
// clients that lay out an enumeration by its description expect the 4 bytes
// of an INT.
#pragma once

#include <windows.h>

namespace brindlemoss::typelib_generator {

// Rewrites the stored size of type `index`, which must be an enumeration,
// in the saved library at `path`, unless it is `size` already. Throws GenerationFailure when the file is
// not laid out as the writer lays it out.
void StoreEnumerationSize(const wchar_t* path, UINT index, ULONG size);

} // namespace brindlemoss::typelib_generator
