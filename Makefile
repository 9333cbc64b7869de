# Satchel: the two commands a sysop or developer needs, plus a few for the team.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
# groff-base checks the manual pages; dpkg-dev and file let CPack find the
# package's library dependencies; lintian checks the package against
# Debian's rules. libarchive-dev: the door unpacks reply packets itself, so
# that what it writes is counted, not what they claim.
PACKAGES = build-essential cmake ninja-build libncurses-dev libarchive-dev googletest libgtest-dev zip unzip lrzsz tmux \
           git groff-base dpkg-dev file lintian
CLANG_PACKAGES = clang libclang-rt-dev
# make interop: the offline readers it drives.
INTEROP_PACKAGES = multimail tmux
CMAKE_FLAGS ?=
# make install: where the files go (DESTDIR is put in front, for packaging).
PREFIX ?= /usr/local
DESTDIR ?=
# make package: where the .deb is written, and its maintainer, "Name
# <address>": by Debian's convention DEBFULLNAME and DEBEMAIL, else the git
# identity of the tree.
PACKAGE_DIR ?= $(BUILD)
MAINTAINER ?= $(shell if [ -n "$$DEBFULLNAME" ] && [ -n "$$DEBEMAIL" ]; then echo "$$DEBFULLNAME <$$DEBEMAIL>"; \
  else n=$$(git config user.name 2>/dev/null); e=$$(git config user.email 2>/dev/null); \
  [ -n "$$n" ] && [ -n "$$e" ] && echo "$$n <$$e>"; fi)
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

# lintian's errors fail the package; its warnings are shown.
package: programs
	@[ -n '$(MAINTAINER)' ] || { echo "make package needs a maintainer: MAINTAINER='Name <address>', or DEBFULLNAME and DEBEMAIL" >&2; exit 2; }
	cd $(BUILD) && SATCHEL_MAINTAINER='$(MAINTAINER)' cpack -G DEB -D CPACK_DEBIAN_PACKAGE_MAINTAINER='$(MAINTAINER)' \
	  -B "$(abspath $(PACKAGE_DIR))"
	@rm -rf "$(abspath $(PACKAGE_DIR))/_CPack_Packages"
	@if command -v lintian >/dev/null; then \
	  out=$$(lintian --fail-on error "$(abspath $(PACKAGE_DIR))"/satchel_*.deb 2>&1); status=$$?; \
	  printf '%s\n' "$$out" | grep -v -e '^running with root privileges' -e '^$$' || true; exit $$status; fi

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
