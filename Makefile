# make demo: installs what is missing, builds, runs the demo under Wine.
# make test: installs what is missing, builds, runs every test.
BUILD_DIR ?= build
TOOLCHAIN := cmake/mingw-w64-x86_64.cmake

.PHONY: all deps configure build demo test clean

all: build

deps:
	@sh tools/install-deps

$(BUILD_DIR)/build.ninja: CMakeLists.txt $(TOOLCHAIN) | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAIN)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR)

demo: build
	@status=0; $(BUILD_DIR)/wine-run $(BUILD_DIR)/bin/demo.exe || status=$$?; \
	$(BUILD_DIR)/wine-stop; exit $$status

test: build
	@status=0; cd $(BUILD_DIR) && ctest --output-on-failure || status=$$?; \
	./wine-stop; exit $$status

clean:
	@[ ! -x $(BUILD_DIR)/wine-stop ] || $(BUILD_DIR)/wine-stop
	rm -rf $(BUILD_DIR)
