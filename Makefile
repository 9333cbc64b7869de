# Satchel: the two commands a sysop or developer needs, plus a few for the team.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
# groff-base checks the manual pages; dpkg-dev and file let CPack find the
# package's library dependencies. libarchive-dev: the door unpacks reply
# packets itself, so that what it writes is counted, not what they claim.
PACKAGES = build-essential cmake ninja-build libncurses-dev libarchive-dev googletest libgtest-dev zip unzip lrzsz tmux \
           git groff-base dpkg-dev file
CLANG_PACKAGES = clang libclang-rt-dev
# make interop: the offline readers it drives.
INTEROP_PACKAGES = multimail tmux
CMAKE_FLAGS ?=
# make install: where the files go (DESTDIR is put in front, for packaging).
PREFIX ?= /usr/local
DESTDIR ?=
# make package: where the .deb is written.
PACKAGE_DIR ?= $(BUILD)
PROGRAMS = satchel satchel-mkbbs

.PHONY: demo test deps deps-clang build programs install package bench soak fuzz sanitize interop clean

deps-clang:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(CLANG_PACKAGES)"

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: deps
	cmake -S . -B $(BUILD) -G Ninja -DSATCHEL_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The two programs and the sample files they install, without the tests;
# an existing build directory keeps its configuration.
programs: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS) satchel_sample_files

demo: programs
	tools/demo.sh $(BUILD)

install: programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: programs
	cd $(BUILD) && cpack -G DEB -B "$(abspath $(PACKAGE_DIR))"
	@rm -rf "$(abspath $(PACKAGE_DIR))/_CPack_Packages"

sanitize: deps-clang
	@command -v clang++ >/dev/null || { echo "make sanitize needs clang++ (apt-get install clang)" >&2; exit 2; }
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DCMAKE_CXX_COMPILER=clang++ -DSATCHEL_SANITIZE=ON"

# MultiMail driven in tmux against the real door: not part of make test.
interop:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(INTEROP_PACKAGES)"
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target tests_interop
	$(BUILD)/tests_interop

bench: build
	tools/bench/run.sh $(BUILD)

# Eight nodes, callers in a loop doing D, U and G with faults at random
# points, every base and node checked after every call; SOAK_MINUTES
# (default 2) sets the length.
SOAK_MINUTES ?= 2
soak: build
	cmake --build $(BUILD) -j $(JOBS) --target satchel-soak
	SOAK_MINUTES=$(SOAK_MINUTES) $(BUILD)/satchel-soak $(BUILD)/soak-host $(BUILD)/satchel

# FUZZ_SECONDS per target (default 60); crashers land in tests/fuzz/regressions.
fuzz: deps-clang
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang++ (apt-get install clang)" >&2; exit 2; }
	tools/fuzz.sh

clean:
	rm -rf $(BUILD) build-asan build-fuzz
