# The two commands of the README, and the rest of the workflow. Every target installs what it
# needs first, so each works on a fresh Debian 12 machine.
.PHONY: run test bench compare fuzz install uninstall format deps clean

CMAKE_BUILD = cmake --build --preset
FUZZ_SECONDS ?= 30

deps:
	@scripts/install-deps

build/release/build.ninja: CMakePresets.json CMakeLists.txt | deps
	cmake --preset release

run: deps build/release/build.ninja
	$(CMAKE_BUILD) release
	build/release/vantrel

test: deps
	cmake --preset debug
	$(CMAKE_BUILD) debug
	ctest --preset debug
	cmake --preset asan
	$(CMAKE_BUILD) asan
	ctest --preset asan
	cmake --preset tsan
	$(CMAKE_BUILD) tsan
	ctest --preset tsan
	cmake --preset fuzz
	$(CMAKE_BUILD) fuzz
	scripts/fuzz $(FUZZ_SECONDS)

bench: deps build/release/build.ninja
	$(CMAKE_BUILD) release
	build/release/bench/core_bench
	build/release/bench/ui_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	build/release/bench/watcher_bench 20
	scripts/startup-time

# Our round trip against an I/O floor, a minimal parser, ffmpeg and a Python library.
compare: bench
	../shared/bench/compare build/release/bench/vantrel-roundtrip --cues 100000 1000000

# The program, its menu entry and its icon under PREFIX (/usr/local unless given).
PREFIX ?= /usr/local
SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

install: deps build/release/build.ninja
	$(CMAKE_BUILD) release --target vantrel
	$(SUDO) cmake --install build/release --prefix $(PREFIX)
	-$(SUDO) gtk-update-icon-cache -q -t $(PREFIX)/share/icons/hicolor 2>/dev/null
	-$(SUDO) update-desktop-database -q $(PREFIX)/share/applications 2>/dev/null

uninstall:
	$(SUDO) rm -f $(PREFIX)/bin/vantrel $(PREFIX)/share/applications/vantrel.desktop \
		$(PREFIX)/share/icons/hicolor/scalable/apps/vantrel.svg

fuzz: deps
	cmake --preset fuzz
	$(CMAKE_BUILD) fuzz
	scripts/fuzz 600

format:
	find core playback ui bench fuzz tests -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
