# The caches outside the clone (sourced by the build scripts; needs ROOT). One folder holds them all,
# BRISKO_CACHE (default ~/.cache/brisko); removing it clears every cache:
#   ccache/        ccache's store, for every build tree (paths relative to the clone: any folder hits)
#   windows/       the Windows toolchain, and its libraries under libs/<key of their inputs>
#   fuzz-corpus/   each fuzz target's corpus, grown by every run
# A keyed folder is used only when it is complete and its files still match the checksums written
# when it was made; anything else is removed and built again. docs/CI.md tells the keys.
BRISKO_CACHE="${BRISKO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brisko}"

# Build trees configured from now on compile through ccache, when it is installed (scripts/deps).
# Paths under the clone are hashed relative to it, and the build adds a prefix map for the debug
# information (CMakeLists.txt), so that a fresh clone in another folder hits what an earlier built.
use_ccache() {
  command -v ccache >/dev/null || return 0
  export CCACHE_DIR="$BRISKO_CACHE/ccache"
  export CCACHE_BASEDIR="$ROOT"
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  mkdir -p "$CCACHE_DIR"
}

# A short key of what is read on standard input (the inputs' versions and contents).
input_key() { sha256sum | cut -c1-16; }

# seal_cache DIR: writes the checksums of DIR's files, the mark of a complete folder.
seal_cache() {
  (cd "$1" && find . -type f ! -name .sha256 -print0 | sort -z | xargs -0 -r sha256sum >.sha256)
}

# cache_sound DIR: true when DIR is complete and no file of it changed since it was sealed.
cache_sound() {
  [ -s "$1/.sha256" ] && (cd "$1" && sha256sum --quiet --strict -c .sha256 >/dev/null 2>&1)
}

# keep_newest DIR N: removes all but the N most recently used entries of DIR (older keys).
keep_newest() {
  local dir="$1" keep="$2"
  [ -d "$dir" ] || return 0
  ls -1t "$dir" | tail -n +"$((keep + 1))" | while read -r old; do rm -rf "${dir:?}/$old"; done
}
