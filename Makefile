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
root := $(abspath $(BUILD_ROOT))
trees := $(addprefix $(root)/,$(ARCHITECTURES))
# Recipes that need an architecture's tree, tools or Windows names start
# with the drivers' library, given the trees below the build root (those
# whose names start with $(1), when given: $(call driver,checked-)).
driver = root=$(CURDIR); . $(CURDIR)/tools/shell/driver.sh; . $(CURDIR)/tools/shell/suites.sh; trees_under $(root) $(1);

.PHONY: all deps configure build demo test bench clean

all: build

deps:
	@sh tools/install-deps

$(root)/%/build.ninja: CMakeLists.txt cmake/mingw-w64-common.cmake | deps
	cmake -S . -B $(root)/$* -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(shell $(driver) toolchain_of $*)

configure: deps $(addsuffix /build.ninja,$(trees))

build: configure
	@for tree in $(trees); do cmake --build $$tree || exit 1; done

# Registers each DLL in its tree's own Wine prefix and runs the demo script
# through that architecture's script host.
demo: build
	@$(driver) status=0; \
	for arch in $(ARCHITECTURES); do \
		run_as $$arch regsvr32 /s "$$(dll_of $$arch)" && \
		run_as $$arch cscript //nologo "$$(windows_path $(CURDIR)/examples/demo.vbs)" || status=$$?; \
		stop_wine $$arch; \
	done; exit $$status

# The tests make the release unsigned, whatever certificate the
# environment names for make dist; the signing test makes its own.
unsigned = -u BRINDLEMOSS_SIGN_PKCS12 -u BRINDLEMOSS_SIGN_PASSWORD_FILE -u BRINDLEMOSS_SIGN_CERT \
	-u BRINDLEMOSS_SIGN_KEY -u BRINDLEMOSS_SIGN_PKCS11_MODULE -u BRINDLEMOSS_SIGN_PKCS11_KEY \
	-u BRINDLEMOSS_SIGN_PIN_FILE -u BRINDLEMOSS_TIMESTAMP_URL -u BRINDLEMOSS_SIGN_WITHOUT_TIMESTAMP

test: build
	@$(driver) status=0; \
	run_suites $(ARCHITECTURES) || status=$$?; \
	if [ "$(ARCHITECTURES)" = "x64 x86" ]; then \
		if env $(unsigned) sh release/make-dist.sh "$$x64" "$$x86" $(root)/dist; then \
			sh tests/release/test-dist.sh $(root)/dist "$$x64" "$$x86" || status=$$?; \
			sh tests/release/test-signing.sh "$$x64" "$$x86" $(root)/dist || status=$$?; \
		else status=1; fi; \
	fi; \
	exit $$status

# Registers each DLL in its tree's own Wine prefix and times its methods
# against their floors; each table is printed and the same figures are
# written to <tree>/bench/results.json.
bench: build
	@$(driver) status=0; \
	for arch in $(ARCHITECTURES); do \
		tree=$$(tree_of $$arch); \
		run_as $$arch regsvr32 /s "$$(dll_of $$arch)" && \
		run_as $$arch $$tree/bench/bench.exe --script "$$(windows_path $(CURDIR)/bench/bench.vbs)" \
			--output "$$(windows_path $$tree/bench)" $(BENCH_ARGS) || status=$$?; \
		stop_wine $$arch; \
	done; exit $$status

clean:
	@$(driver) for arch in $(ARCHITECTURES); do [ ! -x "$$(tree_of $$arch)/wine-stop" ] || stop_wine $$arch; done
	rm -rf $(root)

# make dist: installs what is missing, builds both architectures and writes
#            the release into dist/: the zip of both DLLs with install.cmd,
#            the installer packages for 64-bit and 32-bit Windows and
#            SHA256SUMS; signed when the environment names a certificate
#            and its key, in a file or on a token (release/signing.sh;
#            docs/releasing.md).
.PHONY: dist
dist: configure $(root)/x64/build.ninja $(root)/x86/build.ninja
	@$(driver) for arch in x64 x86; do cmake --build "$$(tree_of $$arch)" || exit 1; done; \
	sh release/make-dist.sh "$$x64" "$$x86" dist

# make checked: installs what is missing, builds a checked tree of each
#               architecture (build/checked-x64, build/checked-x86: undefined-
#               behaviour traps, the standard library's assertions, stack
#               protection and fortified calls in everything built) and runs
#               every suite of make test against them, the side-by-side test
#               of the two included.
checked_trees := $(addprefix $(root)/checked-,$(ARCHITECTURES))

$(root)/checked-%/build.ninja: CMakeLists.txt cmake/mingw-w64-common.cmake cmake/CheckedBuild.cmake | deps
	cmake -S . -B $(root)/checked-$* -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(shell $(driver) toolchain_of $*) \
		-DBRINDLEMOSS_CHECKED=ON

.PHONY: checked
checked: deps $(addsuffix /build.ninja,$(checked_trees))
	@for tree in $(checked_trees); do cmake --build $$tree || exit 1; done
	@$(call driver,checked-) run_suites $(ARCHITECTURES)
