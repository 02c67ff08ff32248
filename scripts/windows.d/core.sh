# The Qt-free core and its test suites built for Windows and run under wine, against simulators that
# run natively in sim-host. The libraries come from the cache (libraries.sh); sim-host and the test
# certificates from the native ci tree that the test command built (built there first if missing).
source "$ROOT/scripts/windows.d/libraries.sh"
CORE_BUILD="$ROOT/build/windows-core"
NATIVE_BUILD="$ROOT/build/ci"

# A wine prefix of its own, with wine's null display driver: the suites open no window.
make_wine_prefix() {
  export WINEPREFIX="$CORE_BUILD/wineprefix"
  if [ ! -f "$WINEPREFIX/.ready" ]; then
    rm -rf "$WINEPREFIX"
    "$WINE" wineboot -i >/dev/null 2>&1
    "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    /usr/lib/wine/wineserver -w
    touch "$WINEPREFIX/.ready"
  fi
}

# sim-host and the test certificates of the native ci tree: at once when the test command built it.
native_sim_host() {
  if [ ! -f "$NATIVE_BUILD/build.ninja" ]; then
    (cd "$ROOT" && cmake --preset ci) >"$CORE_BUILD/native.configure.log" 2>&1 ||
      { tail -n 30 "$CORE_BUILD/native.configure.log" >&2; exit 1; }
  fi
  cmake --build "$NATIVE_BUILD" --parallel "$JOBS" --target sim-host brisko_test_certs \
    >"$CORE_BUILD/native.build.log" 2>&1 || { tail -n 30 "$CORE_BUILD/native.build.log" >&2; exit 1; }
}

run_core() {
  windows_deps
  enable_source_packages
  use_ccache
  local started=$SECONDS cross="$CORE_BUILD/cross"
  mkdir -p "$CORE_BUILD"
  windows_libraries
  log "libraries ready after $((SECONDS - started)) s"
  native_sim_host

  export BRISKO_WINDOWS_PREFIXES="$LIBS_PREFIX"
  cmake -S "$ROOT" -B "$cross" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISKO_WERROR=ON -DBRISKO_BUILD_UI=OFF -DBRISKO_BUILD_TESTS=ON \
    -DBRISKO_REMOTE_SIMULATORS=ON -DCMAKE_EXE_LINKER_FLAGS=-static \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$WINE" \
    >"$CORE_BUILD/cross.configure.log" 2>&1 || { tail -n 40 "$CORE_BUILD/cross.configure.log" >&2; exit 1; }
  make_wine_prefix
  cmake --build "$cross" --parallel "$JOBS" >"$CORE_BUILD/cross.build.log" 2>&1 ||
    { grep -m 10 -A 12 -E 'error|FAILED' "$CORE_BUILD/cross.build.log" >&2 || tail -n 40 "$CORE_BUILD/cross.build.log" >&2; exit 1; }
  log "core built for Windows after $((SECONDS - started)) s; running its suites under wine"

  # One wine server and its services for all the suites, started before them: suites that start
  # together race to start them (one was seen waiting for ever), and the processes the winner
  # started would hold its output pipe, so that CTest waits for them to end before reporting it.
  /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
  "$WINE" reg query 'HKCU\Software\Wine\Drivers' </dev/null >/dev/null 2>&1 || true
  local status=0
  "$NATIVE_BUILD/simulators/host/sim-host" -- ctest --test-dir "$cross" --output-on-failure --no-tests=error \
    -j "$JOBS" || status=$?
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  log "core under wine: $([ $status -eq 0 ] && echo passed || echo FAILED) after $((SECONDS - started)) s"
  return $status
}
