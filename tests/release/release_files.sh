# Sourced by release_tests.sh: the files of the release under test and the
# arguments that each install test of it takes.

# The arguments that each install test of the release takes: sets the
# trees, $work and the release's files.
release_test_arguments() { # release_test_arguments <dist dir> <x64 tree> <x86 tree> <work folder>
    need_arguments 4 "<dist dir> <x64 tree> <x86 tree> <work folder>" $#
    use_trees "$2" "$3"
    work=$4
    release_in "$1"
}
# The release that make-dist.sh wrote into <dist dir>: $zip, $msi (the
# x64 package), $msi_x86 and $version.
release_in() { # release_in <dist dir>
    zip=$(ls "$1"/Brindlemoss-*-windows.zip)
    msi=$(ls "$1"/Brindlemoss-*-x64.msi)
    msi_x86=$(ls "$1"/Brindlemoss-*-x86.msi)
    version=${zip##*/Brindlemoss-}
    version=${version%-windows.zip}
}
