# make demo: installs what is missing, builds both architectures, registers
#            each DLL under Wine and runs examples/demo.vbs through the
#            script host of the same architecture.
# make test: installs what is missing, builds both architectures, runs every
#            test of each, then the side-by-side test of the two, then makes
#            the release in the build root and installs it under Wine.
# make dist: the release, in dist/.
# make bench: times the methods of each architecture against their floors.
#
# Each architecture has a build tree of its own, build/x64 and build/x86,
# configured from the same sources with its toolchain file.
BUILD_ROOT ?= build
ARCHITECTURES ?= x64 x86
toolchain_x64 := cmake/mingw-w64-x86_64.cmake
toolchain_x86 := cmake/mingw-w64-i686.cmake
root := $(abspath $(BUILD_ROOT))
trees := $(addprefix $(root)/,$(ARCHITECTURES))

.PHONY: all deps configure build demo test bench clean

all: build

deps:
	@sh tools/install-deps

$(root)/%/build.ninja: CMakeLists.txt cmake/mingw-w64-common.cmake | deps
	cmake -S . -B $(root)/$* -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(toolchain_$*)

configure: deps $(addsuffix /build.ninja,$(trees))

build: configure
	@for tree in $(trees); do cmake --build $$tree || exit 1; done

# Windows name of a Unix path: drive Z: is the Unix root.
windows_path = $$(printf 'Z:%s' "$(1)" | tr / '\\')

# Registers each DLL in its tree's own Wine prefix and runs the demo script
# through that architecture's script host.
demo: build
	@status=0; \
	for tree in $(trees); do \
		$$tree/wine-run regsvr32 /s "$(call windows_path,$$tree/bin/Brindlemoss.dll)" && \
		$$tree/wine-run cscript //nologo "$(call windows_path,$(CURDIR)/examples/demo.vbs)" || status=$$?; \
		$$tree/wine-stop; \
	done; exit $$status

test: build
	@status=0; \
	for tree in $(trees); do \
		echo "== $$tree"; \
		(cd $$tree && ctest --output-on-failure) || status=$$?; \
		$$tree/wine-stop; \
	done; \
	if [ "$(ARCHITECTURES)" = "x64 x86" ]; then \
		sh tests/side_by_side/run.sh $(root)/x64 $(root)/x86 || status=$$?; \
		{ sh packaging/make-dist.sh $(root)/x64 $(root)/x86 $(root)/dist && \
			sh packaging/test-dist.sh $(root)/dist $(root)/x64 $(root)/x86; } || status=$$?; \
	fi; \
	exit $$status

# Registers each DLL in its tree's own Wine prefix and times its methods
# against their floors; each table is printed and the same figures are
# written to <tree>/bench/results.json.
bench: build
	@status=0; \
	for tree in $(trees); do \
		$$tree/wine-run regsvr32 /s "$(call windows_path,$$tree/bin/Brindlemoss.dll)" && \
		$$tree/wine-run $$tree/bench/bench.exe --script "$(call windows_path,$(CURDIR)/bench/bench.vbs)" \
			--output "$(call windows_path,$$tree/bench)" $(BENCH_ARGS) || status=$$?; \
		$$tree/wine-stop; \
	done; exit $$status

clean:
	@for tree in $(trees); do [ ! -x $$tree/wine-stop ] || $$tree/wine-stop; done
	rm -rf $(root)

# make dist: installs what is missing, builds both architectures and writes
#            the release into dist/: the zip of both DLLs with install.cmd,
#            the x64 installer package and SHA256SUMS.
.PHONY: dist
dist: configure $(root)/x64/build.ninja $(root)/x86/build.ninja
	@for tree in $(root)/x64 $(root)/x86; do cmake --build $$tree || exit 1; done
	sh packaging/make-dist.sh $(root)/x64 $(root)/x86 dist

# make checked: installs what is missing, builds a checked tree of each
#               architecture (build/checked-x64, build/checked-x86: undefined-
#               behaviour traps, the standard library's assertions, stack
#               protection and fortified calls in everything built) and runs
#               every suite of make test against them, the side-by-side test
#               of the two included.
checked_trees := $(addprefix $(root)/checked-,$(ARCHITECTURES))

$(root)/checked-%/build.ninja: CMakeLists.txt cmake/mingw-w64-common.cmake cmake/CheckedBuild.cmake | deps
	cmake -S . -B $(root)/checked-$* -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(toolchain_$*) -DBRINDLEMOSS_CHECKED=ON

.PHONY: checked
checked: deps $(addsuffix /build.ninja,$(checked_trees))
	@for tree in $(checked_trees); do cmake --build $$tree || exit 1; done
	@status=0; \
	for tree in $(checked_trees); do \
		echo "== $$tree"; \
		(cd $$tree && ctest --output-on-failure) || status=$$?; \
		$$tree/wine-stop; \
	done; \
	if [ "$(ARCHITECTURES)" = "x64 x86" ]; then \
		sh tests/side_by_side/run.sh $(root)/checked-x64 $(root)/checked-x86 || status=$$?; \
	fi; \
	exit $$status
