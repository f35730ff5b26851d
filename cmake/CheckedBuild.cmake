# The checked build (make checked): every program and library of the tree,
# third-party ones included, with the checks that catch what an optimised
# build lets pass silently. mingw-w64 has no sanitizer runtime, so each
# undefined-behaviour check traps (an illegal instruction) instead of
# reporting; vptr checks need that runtime and are left out. The standard
# library checks its preconditions (bounds of operator[], front() of an
# empty container, ...); stack protection and fortified string and memory
# calls come from the compiler's libssp, linked statically.
set(BRINDLEMOSS_CHECKED_FLAGS
    -fsanitize=undefined -fno-sanitize=vptr -fsanitize-undefined-trap-on-error
    -D_GLIBCXX_ASSERTIONS
    -fstack-protector-strong -D_FORTIFY_SOURCE=2)
add_compile_options(${BRINDLEMOSS_CHECKED_FLAGS})
add_link_options(-fstack-protector-strong)
