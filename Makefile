# make help: lists every target, one line each.
#
# Each architecture has a build tree of its own, build/x64 and build/x86,
# configured from the same sources with its toolchain file. Each tree's
# tests run side by side on every core (ctest -j), in the tree's own Wine
# prefix; those labelled slow (the heap check, use without registration,
# the soak) are left to make test.
#
# One test or one suite (GoogleTest names its tests <suite>.<test>):
#     make check TEST='^Faults\.AFullDisk'    make check TEST='^Faults\.'
#     cd build/x64 && ctest -R '^registration_free$' --output-on-failure
BUILD_ROOT ?= build
ARCHITECTURES ?= x64 x86
root := $(abspath $(BUILD_ROOT))
trees := $(addprefix $(root)/,$(ARCHITECTURES))
# Recipes that need an architecture's tree, tools or Windows names start
# with the drivers' library, given the trees below the build root (those
# whose names start with $(1), when given: $(call driver,checked-)).
driver = root=$(CURDIR); . $(CURDIR)/tools/shell/driver.sh; . $(CURDIR)/tools/shell/suites.sh; trees_under $(root) $(1);

.PHONY: all help deps configure build check demo test bench clean

# make all: the same as make build.
all: build

# Every "# make <target>: ..." line of this file.
help:
	@sed -n 's/^# make \([a-z]*\): */\1\t/p' $(firstword $(MAKEFILE_LIST)) | expand -t 10

# make deps: installs the system packages that are missing (tools/install-deps).
deps:
	@sh tools/install-deps

$(root)/%/build.ninja: CMakeLists.txt cmake/mingw-w64-common.cmake | deps
	cmake -S . -B $(root)/$* -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(shell $(driver) toolchain_of $*)

# make configure: configures each architecture's build tree.
configure: deps $(addsuffix /build.ninja,$(trees))

# make build: installs what is missing and builds both architectures.
build: configure
	@for tree in $(trees); do cmake --build $$tree || exit 1; done

# make check: builds x64 and runs its tests but the slow ones, in about a minute.
# CHECK_ARCHITECTURE=x86 takes the other tree; TEST=<regular expression>
# runs the tests it matches instead, slow ones included.
CHECK_ARCHITECTURE ?= x64
check: deps $(root)/$(CHECK_ARCHITECTURE)/build.ninja
	@cmake --build $(root)/$(CHECK_ARCHITECTURE)
	@$(driver) $(if $(TEST),suite_tests='$(TEST)',suite_options='-LE slow') run_suites $(CHECK_ARCHITECTURE)

# make demo: registers each DLL under Wine and runs examples/demo.vbs with it.
# Each DLL in its tree's own prefix, through its architecture's script host.
demo: build
	@$(driver) status=0; \
	for arch in $(ARCHITECTURES); do \
		run_as $$arch regsvr32 /s "$$(dll_of $$arch)" && \
		run_as $$arch cscript //nologo "$$(windows_path $(CURDIR)/examples/demo.vbs)" || status=$$?; \
		stop_wine $$arch; \
	done; exit $$status

# make test: builds both architectures and runs every test, the release's included.
# Every test of each tree, then, each in prefixes of its own and beside
# each other, the side-by-side test of the two, the release made in the
# build root and installed under Wine, and the signing test; their lines
# are printed one driver after another.
# The tests make the release unsigned, whatever certificate the
# environment names for make dist; the signing test makes its own.
unsigned = -u BRINDLEMOSS_SIGN_PKCS12 -u BRINDLEMOSS_SIGN_PASSWORD_FILE -u BRINDLEMOSS_SIGN_CERT \
	-u BRINDLEMOSS_SIGN_KEY -u BRINDLEMOSS_SIGN_PKCS11_MODULE -u BRINDLEMOSS_SIGN_PKCS11_KEY \
	-u BRINDLEMOSS_SIGN_PIN_FILE -u BRINDLEMOSS_TIMESTAMP_URL -u BRINDLEMOSS_SIGN_WITHOUT_TIMESTAMP

test: build
	@$(driver) status=0; \
	if [ "$(ARCHITECTURES)" != "x64 x86" ]; then run_suites $(ARCHITECTURES); exit $$?; fi; \
	side_by_side=no run_suites x64 x86 || status=$$?; \
	beside $(root)/side-by-side.log sh tests/side_by_side/run.sh "$$x64" "$$x86"; side=$$!; \
	if env $(unsigned) sh release/make-dist.sh "$$x64" "$$x86" $(root)/dist; then \
		beside $(root)/signing.log sh tests/release/test-signing.sh "$$x64" "$$x86" $(root)/dist; signing=$$!; \
		sh tests/release/test-dist.sh $(root)/dist "$$x64" "$$x86" || status=$$?; \
		collected $$signing $(root)/signing.log || status=$$?; \
	else status=1; fi; \
	collected $$side $(root)/side-by-side.log || status=$$?; \
	exit $$status

# make bench: times the methods of each architecture against their floors.
# Each DLL is registered in its tree's own Wine prefix; each table is
# printed and the same figures are written to <tree>/bench/results.json.
# The script host's section runs a second time in a folder in memory
# (/dev/shm), where the disk's write-back of a replaced file weighs on
# neither contender; the folder is removed at the end.
bench: build
	@$(driver) status=0; \
	memory=$$(mktemp -d /dev/shm/brindlemoss-bench.XXXXXX 2>/dev/null) || memory=; \
	for arch in $(ARCHITECTURES); do \
		tree=$$(tree_of $$arch); \
		run_as $$arch regsvr32 /s "$$(dll_of $$arch)" && \
		run_as $$arch $$tree/bench/bench.exe --script "$$(windows_path $(CURDIR)/bench/bench.vbs)" \
			--output "$$(windows_path $$tree/bench)" $${memory:+--memory-folder} $${memory:+"$$(windows_path $$memory)"} \
			$(BENCH_ARGS) || status=$$?; \
		stop_wine $$arch; \
	done; [ -z "$$memory" ] || rm -rf "$$memory"; exit $$status

# make clean: ends each tree's wine server and removes the build root.
clean:
	@$(driver) for arch in $(ARCHITECTURES); do [ ! -x "$$(tree_of $$arch)/wine-stop" ] || stop_wine $$arch; done
	rm -rf $(root)

# make dist: builds both architectures and writes the release into dist/.
# The zip of both DLLs with install.cmd, the installer packages for 64-bit
# and 32-bit Windows and SHA256SUMS; signed when the environment names a
# certificate and its key, in a file or on a token (release/signing.sh;
# docs/releasing.md).
.PHONY: dist
dist: configure $(root)/x64/build.ninja $(root)/x86/build.ninja
	@$(driver) for arch in x64 x86; do cmake --build "$$(tree_of $$arch)" || exit 1; done; \
	sh release/make-dist.sh "$$x64" "$$x86" dist

# make checked: builds checked trees of both architectures and runs their quick tests.
# The checked trees (build/checked-x64, build/checked-x86) have undefined-
# behaviour traps, the standard library's assertions, stack protection and
# fortified calls in everything built. The slow tests and the side-by-side
# test stay with make test: the heap check's reports and the soak's memory
# do not depend on the traps, and use without registration and the two
# registry views of one prefix test manifests, activation contexts and
# registration's views, while every call they make into the DLL the quick
# tests make too.
checked_trees := $(addprefix $(root)/checked-,$(ARCHITECTURES))

$(root)/checked-%/build.ninja: CMakeLists.txt cmake/mingw-w64-common.cmake cmake/CheckedBuild.cmake | deps
	cmake -S . -B $(root)/checked-$* -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(shell $(driver) toolchain_of $*) \
		-DBRINDLEMOSS_CHECKED=ON

.PHONY: checked
checked: deps $(addsuffix /build.ninja,$(checked_trees))
	@for tree in $(checked_trees); do cmake --build $$tree || exit 1; done
	@$(call driver,checked-) suite_options='-LE slow' side_by_side=no run_suites $(ARCHITECTURES)
