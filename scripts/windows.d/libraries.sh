# SQLite, libcurl (over Schannel: Windows' own TLS and certificate store, no OpenSSL to ship) and
# GoogleTest for Windows, built from the distribution's source packages into a folder of the cache
# named by the key of their inputs (scripts/cache.sh): a run whose inputs are unchanged builds none.

# What decides the libraries: the source packages' versions (their files and checksums, not the
# mirror they come from), this script, the toolchain file and the cross compiler.
windows_libraries_key() {
  local package uris
  {
    for package in sqlite3 curl googletest; do
      uris="$(apt-get source --print-uris -qq "$package")" && [ -n "$uris" ] ||
        { log "apt-get source --print-uris $package failed"; exit 1; }
      awk '{print $2, $3, $4}' <<<"$uris"
    done
    cat "$ROOT/scripts/windows.d/libraries.sh" "$TOOLCHAIN_FILE"
    dpkg-query -W gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev rapidjson-dev
    "$HOST_TRIPLE-g++-posix" --version | head -n1
  } | input_key
}

# Sets LIBS_PREFIX to the libraries' folder in the cache, built there first when it is missing,
# incomplete or damaged. One run at a time builds it; the three newest keys are kept.
windows_libraries() {
  local root="$CACHE/libs" key lock
  key="$(windows_libraries_key)"
  LIBS_PREFIX="$root/$key"
  mkdir -p "$root"
  exec {lock}>"$root/.lock"
  flock "$lock"
  if cache_sound "$LIBS_PREFIX"; then
    log "libraries for Windows from the cache: $LIBS_PREFIX"
  else
    local started=$SECONDS sources="$root/.sources-$key"
    rm -rf "$LIBS_PREFIX" "$sources"
    mkdir -p "$LIBS_PREFIX/include" "$LIBS_PREFIX/lib" "$sources"
    build_sqlite "$LIBS_PREFIX" "$sources"
    build_curl "$LIBS_PREFIX" "$sources"
    build_gtest "$LIBS_PREFIX" "$sources"
    # RapidJSON is headers only: the distribution's own serve Windows as they are.
    cp -r /usr/include/rapidjson "$LIBS_PREFIX/include/"
    rm -rf "$sources"
    seal_cache "$LIBS_PREFIX"
    log "libraries for Windows built in $((SECONDS - started)) s: $LIBS_PREFIX"
  fi
  touch "$LIBS_PREFIX"
  keep_newest "$root" 3
  exec {lock}>&-
}

# The amalgamation is generated with the host's tools, then compiled for Windows as a static library.
build_sqlite() {
  local prefix="$1" sources="$2"
  log "SQLite for Windows"
  fetch_source sqlite3 "$sources/sqlite3"
  local work="$sources/sqlite3-build"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && "$sources/sqlite3/configure" --quiet >/dev/null && make -s sqlite3.c sqlite3.h >/dev/null)
  local cc="$HOST_TRIPLE-gcc-posix"
  "$cc" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_DEFAULT_FOREIGN_KEYS=0 -c "$work/sqlite3.c" -o "$work/sqlite3.o"
  "$HOST_TRIPLE-ar" rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$work/sqlite3.h" "$sources/sqlite3/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
    cp "$work/sqlite3.h" "$prefix/include/"
  rm -rf "$work"
}

# Configures, builds and installs source package $1's CMake project for Windows, as static
# libraries, into $2 (sources unpacked in $3); the rest are the project's own options.
install_cmake_package() {
  local package="$1" prefix="$2" sources="$3"
  shift 3
  fetch_source "$package" "$sources/$package"
  local work="$sources/$package-build"
  rm -rf "$work"
  cmake -S "$sources/$package" -B "$work" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" \
    >"$sources/$package.configure.log" 2>&1 || { tail -n 30 "$sources/$package.configure.log" >&2; exit 1; }
  cmake --build "$work" --parallel "$JOBS" >"$sources/$package.build.log" 2>&1 ||
    { tail -n 30 "$sources/$package.build.log" >&2; exit 1; }
  cmake --install "$work" >/dev/null
  rm -rf "$work"
}

# Only HTTP(S), TLS by Schannel, no compression or name libraries: nothing else to ship or patch.
build_curl() {
  log "libcurl (Schannel) for Windows"
  install_cmake_package curl "$1" "$2" \
    -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
    -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF \
    -DUSE_WIN32_IDN=OFF -DENABLE_UNICODE=ON -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON \
    -DCURL_DISABLE_COOKIES=ON -DCURL_DISABLE_NTLM=ON -DENABLE_MANUAL=OFF -DPICKY_COMPILER=OFF
}

build_gtest() {
  log "GoogleTest for Windows"
  install_cmake_package googletest "$1" "$2" -Dgtest_disable_pthreads=OFF
}
