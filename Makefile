# make demo: installs what is missing, builds, registers the DLL under Wine
#            and runs examples/demo.vbs through the script host.
# make test: installs what is missing, builds, runs every test.
BUILD_DIR ?= build
TOOLCHAIN := cmake/mingw-w64-x86_64.cmake

.PHONY: all deps configure build demo test bench clean

all: build

deps:
	@sh tools/install-deps

$(BUILD_DIR)/build.ninja: CMakeLists.txt $(TOOLCHAIN) | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAIN)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR)

# Registers the DLL in the build's own Wine prefix and runs the demo script
# through the script host.
demo: build
	@status=0; \
	dll=$$(printf 'Z:%s' "$(abspath $(BUILD_DIR))/bin/Brindlemoss.dll" | tr / '\\'); \
	script=$$(printf 'Z:%s' "$(CURDIR)/examples/demo.vbs" | tr / '\\'); \
	$(BUILD_DIR)/wine-run regsvr32 /s "$$dll" && \
	$(BUILD_DIR)/wine-run cscript //nologo "$$script" || status=$$?; \
	$(BUILD_DIR)/wine-stop; exit $$status

test: build
	@status=0; cd $(BUILD_DIR) && ctest --output-on-failure || status=$$?; \
	./wine-stop; exit $$status

# Registers the DLL in the build's own Wine prefix and times its methods
# against their floors; the table is printed and the same figures are
# written to $(BUILD_DIR)/bench/results.json.
bench: build
	@status=0; \
	dll=$$(printf 'Z:%s' "$(abspath $(BUILD_DIR))/bin/Brindlemoss.dll" | tr / '\\'); \
	script=$$(printf 'Z:%s' "$(CURDIR)/bench/bench.vbs" | tr / '\\'); \
	output=$$(printf 'Z:%s' "$(abspath $(BUILD_DIR))/bench" | tr / '\\'); \
	$(BUILD_DIR)/wine-run regsvr32 /s "$$dll" && \
	$(BUILD_DIR)/wine-run $(BUILD_DIR)/bench/bench.exe --script "$$script" --output "$$output" $(BENCH_ARGS) \
		|| status=$$?; \
	$(BUILD_DIR)/wine-stop; exit $$status

clean:
	@[ ! -x $(BUILD_DIR)/wine-stop ] || $(BUILD_DIR)/wine-stop
	rm -rf $(BUILD_DIR)
