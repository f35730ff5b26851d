// Writes the whole library, all three types, to a file.
#pragma once

namespace brindlemoss::typelib_generator {

// `path` is a Windows path; the file is replaced. Throws GenerationFailure.
void WriteTypeLibrary(const wchar_t* path);

} // namespace brindlemoss::typelib_generator
