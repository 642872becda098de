# The user's entry to the build; CMake does the work.
PREFIX ?= /usr/local
DESTDIR ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
CHECK := build/check

.PHONY: all deps release run check bench install uninstall clean

all: release

deps:
	@sh scripts/deps.sh

release: deps
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DKC_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS) --target keyclacker

run: release
	@./$(RELEASE)/keyclacker $(ARGS)

check: deps
	@cmake -S . -B $(CHECK) -DCMAKE_BUILD_TYPE=Debug -DKC_SANITIZE=ON -DKC_WERROR=ON >/dev/null
	@cmake --build $(CHECK) -j $(JOBS)
	@cd $(CHECK) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DKC_TESTS=OFF -DKC_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@sh bench/run.sh build/bench

install: release
	@DESTDIR=$(DESTDIR) cmake --install $(RELEASE) --prefix $(PREFIX)
clean:
	rm -rf build
