# The checked build (make checked): every program and library of the tree,
# third-party ones included, with the checks that catch what an optimised
# build lets pass silently. mingw-w64 has no sanitizer runtime, so each
# undefined-behaviour check traps (an illegal instruction) instead of
# reporting. Left out: vptr checks, which need that runtime, and alignment
# checks, on which the script host's calls trap: a VARIANT it hands over is
# not 8-byte aligned, which the processor reads as well as any and which
# the library cannot mend. The standard library checks its preconditions
# (bounds of operator[], front() of an empty container, ...); stack
# protection and fortified string and memory calls come from the
# compiler's libssp, linked statically.
set(BRINDLEMOSS_CHECKED_FLAGS
    -fsanitize=undefined -fno-sanitize=vptr,alignment -fsanitize-undefined-trap-on-error
    -D_GLIBCXX_ASSERTIONS
    -fstack-protector-strong -D_FORTIFY_SOURCE=2)
add_compile_options(${BRINDLEMOSS_CHECKED_FLAGS})
add_link_options(-fstack-protector-strong)
