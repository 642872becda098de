# The user's entry to the build; CMake does the work.
PREFIX ?= /usr/local
DESTDIR ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Many tests wait on sound played in real time or on the programs they run:
# twice as many tests as cores keep the cores busy.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
RELEASE := build/release
CHECK := build/check
# cmake drives make again below; its folder notices would only hide the output.
MAKEFLAGS += --no-print-directory

.PHONY: all deps release run check bench fuzz install uninstall clean

all: release

# Build output goes to standard error, so that make run ARGS=... > file keeps
# only the practice text in the file.
deps:
	@sh scripts/deps.sh >&2

release: deps
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DKC_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS) --target keyclacker >&2

run: release
	@./$(RELEASE)/keyclacker $(ARGS)

check: deps
	@cmake -S . -B $(CHECK) -DCMAKE_BUILD_TYPE=Debug -DKC_SANITIZE=ON -DKC_WERROR=ON >/dev/null
	@cmake --build $(CHECK) -j $(JOBS)
	@cd $(CHECK) && ctest --output-on-failure --no-tests=error -j $(TEST_JOBS)

bench: deps
	@cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DKC_TESTS=OFF -DKC_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@sh bench/run.sh build/bench

install: release
	@DESTDIR=$(DESTDIR) cmake --install $(RELEASE) --prefix $(PREFIX)

# Removes what the last install recorded in $(RELEASE)/install_manifest.txt.
uninstall:
	@sh scripts/uninstall.sh $(RELEASE)/install_manifest.txt "$(PREFIX)" "$(DESTDIR)"

# Fuzz targets with clang's libFuzzer, each run SECONDS seconds from the seed
# corpus in fuzz/corpus (new inputs go to build/fuzz/corpus); TARGETS="score
# keyer" runs only those.
SECONDS ?= 60
TARGETS ?=
# The compiler cache, where there is one, spares rebuilding what did not change.
LAUNCHER := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fuzz:
	@EXTRA_PACKAGES="clang" sh scripts/deps.sh
	@# libFuzzer ships in the runtime package of whichever clang Debian installed.
	@EXTRA_PACKAGES="libclang-rt-$$(clang++ -dumpversion | cut -d. -f1)-dev" sh scripts/deps.sh
	@CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKC_FUZZ=ON -DKC_TESTS=OFF $(LAUNCHER) >/dev/null
	@cmake --build build/fuzz -j $(JOBS)
	@sh fuzz/run.sh build/fuzz $(SECONDS) $(JOBS) $(TARGETS)

clean:
	rm -rf build
