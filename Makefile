# The two commands of the README, and the rest of the workflow. Every target installs what it
# needs first, so each works on a fresh Debian 12 machine: `make run`, `make install` and
# `make package` only what building and running the program need, the others also what the tests,
# benchmarks and fuzzers add.
.PHONY: run test test-corpus bench compare fuzz package install uninstall format deps deps-run clean

CMAKE_BUILD = cmake --build --preset
FUZZ_SECONDS ?= 30

deps:
	@scripts/install-deps all

deps-run:
	@scripts/install-deps run

build/release/build.ninja: CMakePresets.json CMakeLists.txt | deps-run
	cmake --preset release

build/bench/build.ninja: CMakePresets.json CMakeLists.txt | deps
	cmake --preset bench

# Without a display Qt would abort with a page about its platform plugins.
run: deps-run build/release/build.ninja
	$(CMAKE_BUILD) release --target vantrel
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY$$QT_QPA_PLATFORM" ]; then \
		echo "no display: run this in a desktop session"; \
	else \
		build/release/vantrel; \
	fi

test: deps
	scripts/format --check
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

# The tests over real subtitle files of other people, kept beside the repository (they are not
# ours to copy into it).
CORPUS := ../shared/corpus/srt
test-corpus: deps
	@[ -d "$(CORPUS)" ] || { echo "test-corpus: no subtitle corpus at $(CORPUS)" >&2; exit 1; }
	cmake --preset debug
	$(CMAKE_BUILD) debug
	ctest --preset corpus

bench: deps build/bench/build.ninja
	$(CMAKE_BUILD) bench
	build/bench/bench/core_bench
	build/bench/bench/ui_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	build/bench/bench/watcher_bench 20
	build/bench/bench/formats_bench
	build/bench/bench/history_bench
	QT_QPA_PLATFORM=offscreen build/bench/bench/timeline_bench build/bench/bench
	build/bench/bench/timing_check_bench
	build/bench/bench/fix_timing_bench
	build/bench/bench/spelling_libraries_bench
	build/bench/bench/text_bench
	build/bench/bench/speech_detectors_bench
	build/bench/bench/sync_bench build/bench/bench
	PROGRAM=build/bench/vantrel scripts/startup-time

# Our round trip against an I/O floor, a minimal parser, ffmpeg and a Python library.
compare:
	@[ -x ../shared/bench/compare ] || { echo "compare: no ../shared/bench/compare beside the repository" >&2; exit 1; }
	$(MAKE) bench
	../shared/bench/compare build/bench/vantrel-roundtrip --cues 100000 1000000

# build/release/vantrel_<version>_amd64.deb, for `sudo apt install ./vantrel_<version>_amd64.deb`.
package: deps-run build/release/build.ninja
	$(CMAKE_BUILD) release --target package

# The program, its media module, menu entry, icon, description and manual page under PREFIX
# (/usr/local unless given).
PREFIX ?= /usr/local
SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)
# The folder of the machine's architecture, where the media module goes (x86_64-linux-gnu).
MULTIARCH := $(shell dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)

install: deps-run build/release/build.ninja
	$(CMAKE_BUILD) release --target vantrel vantrel_docs
	$(SUDO) cmake --install build/release --prefix $(PREFIX)
	-$(SUDO) gtk-update-icon-cache -q -t $(PREFIX)/share/icons/hicolor 2>/dev/null
	-$(SUDO) update-desktop-database -q $(PREFIX)/share/applications 2>/dev/null

# Also the menu entry's name before it became the description's id.
uninstall:
	$(SUDO) rm -f $(PREFIX)/bin/vantrel $(PREFIX)/lib/$(MULTIARCH)/vantrel/vantrel-media.so \
		$(PREFIX)/share/applications/org.vantrel.Vantrel.desktop \
		$(PREFIX)/share/applications/vantrel.desktop \
		$(PREFIX)/share/icons/hicolor/scalable/apps/vantrel.svg \
		$(PREFIX)/share/metainfo/org.vantrel.Vantrel.metainfo.xml \
		$(PREFIX)/share/man/man1/vantrel.1.gz \
		$(PREFIX)/share/doc/vantrel/copyright $(PREFIX)/share/doc/vantrel/changelog.gz
	$(SUDO) rmdir $(PREFIX)/share/doc/vantrel $(PREFIX)/lib/$(MULTIARCH)/vantrel 2>/dev/null || true

fuzz: deps
	cmake --preset fuzz
	$(CMAKE_BUILD) fuzz
	scripts/fuzz 600

# Every source folder; `make test` fails, naming the file, when one is not formatted so.
format:
	scripts/format

clean:
	rm -rf build
