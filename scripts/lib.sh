# Shared by scripts/run, scripts/test and scripts/fuzz (sourced, not run):
# the packages a build needs on Debian 12, their installation, the CMake
# configure and build into build/ (and build-asan/, build-fuzz/) under the
# repository root, and the runs of the fuzz targets.

ZEKOMAT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZEKOMAT_BUILD="$ZEKOMAT_ROOT/build"

# Everything the build, the tests and the benchmarks need; PROJ with its
# grid BeTA2007 (proj-data) and cs2cs (proj-bin) for the official
# transformation; GDAL/OGR for the output files for GIS programs and its
# ogrinfo (gdal-bin) for their tests; Clang with its sanitizer and libFuzzer
# runtimes and llvm-symbolizer for the fuzz targets.
ZEKOMAT_PACKAGES=(cmake g++ ninja-build libgtest-dev libbenchmark-dev pkg-config
  libwxgtk3.2-dev wx3.2-i18n libgtk-3-dev xvfb xauth fonts-dejavu-core
  libproj-dev proj-data proj-bin
  libgdal-dev gdal-bin
  clang-14 libclang-rt-14-dev llvm-14)

# Installs the packages that are missing; apt-get update runs only then.
zekomat_install_packages() {
  local missing=() pkg
  for pkg in "${ZEKOMAT_PACKAGES[@]}"; do
    if [[ $(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true) != *" installed" ]]; then
      missing+=("$pkg")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}" >&2
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
}

# zekomat_build_dir DIR [CMAKE-ARGUMENT...] [-- TARGET...]
# Configures DIR with Ninja and the given arguments and builds the targets
# (all when none are given), with $ZEKOMAT_JOBS compile jobs (default 2).
zekomat_build_dir() {
  local dir=$1 argumente=() ziele=()
  shift
  while (($# > 0)); do
    if [[ $1 == -- ]]; then
      shift
      ziele=("$@")
      break
    fi
    argumente+=("$1")
    shift
  done
  local cache="$dir/CMakeCache.txt"
  # A build directory made with another generator cannot be reused.
  if [[ -f $cache ]] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache"; then
    echo "Removing $dir: it was not configured for Ninja" >&2
    rm -rf "$dir"
  fi
  cmake -S "$ZEKOMAT_ROOT" -B "$dir" -G Ninja "${argumente[@]}" || return 1
  if ((${#ziele[@]} > 0)); then
    cmake --build "$dir" -j"${ZEKOMAT_JOBS:-2}" --target "${ziele[@]}"
  else
    cmake --build "$dir" -j"${ZEKOMAT_JOBS:-2}"
  fi
}

# Configures build/ (Release, Ninja) unless it already is, and builds all.
zekomat_build() {
  zekomat_build_dir "$ZEKOMAT_BUILD" -DCMAKE_BUILD_TYPE=Release
}

# The whole project once more in build-asan/, with AddressSanitizer and
# UndefinedBehaviorSanitizer (GCC), without the benchmarks.
ZEKOMAT_BUILD_ASAN="$ZEKOMAT_ROOT/build-asan"
zekomat_build_asan() {
  # -Wno-maybe-uninitialized: GCC warns wrongly inside libstdc++ under ASan.
  # float-cast-overflow, which GCC leaves out of "undefined": a NaN or a
  # value too large made an integer, such as a coordinate taken for an index.
  zekomat_build_dir "$ZEKOMAT_BUILD_ASAN" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZEKOMAT_BUILD_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS -Wno-maybe-uninitialized"
}

# How the sanitizer build's tests run: every error stops the program, leaks
# are reported except those of the desktop libraries (scripts/lsan.supp).
zekomat_sanitizer_env() {
  export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
  export LSAN_OPTIONS="suppressions=$ZEKOMAT_ROOT/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}

# The fuzz targets in build-fuzz/, built by Clang with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer; nothing else is built.
ZEKOMAT_BUILD_FUZZ="$ZEKOMAT_ROOT/build-fuzz"
ZEKOMAT_FUZZ_TARGETS=(fuzz_analyse_lauf fuzz_lesezahl)
zekomat_build_fuzz() {
  # A cache made with another compiler would be reset by CMake, options and all.
  local cache="$ZEKOMAT_BUILD_FUZZ/CMakeCache.txt"
  if [[ -f $cache ]] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++-14$' "$cache"; then
    echo "Removing $ZEKOMAT_BUILD_FUZZ: it was not configured for clang++-14" >&2
    rm -rf "$ZEKOMAT_BUILD_FUZZ"
  fi
  zekomat_build_dir "$ZEKOMAT_BUILD_FUZZ" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DZEKOMAT_FUZZ=ON \
    -DZEKOMAT_BUILD_APP=OFF -DZEKOMAT_BUILD_BENCH=OFF \
    -- "${ZEKOMAT_FUZZ_TARGETS[@]}"
}

# zekomat_fuzz SECONDS FINDINGS-DIR CORPUS-DIR
# Runs every fuzz target for SECONDS, all at the same time, each on the
# corpus CORPUS-DIR/<target> (seeded from tests/fuzz/korpus_*/, which stay
# untouched). Crash, leak, timeout and out-of-memory inputs go to
# FINDINGS-DIR/<target>/. Prints the executions of each target; returns 1
# if any target found something.
zekomat_fuzz() {
  local sekunden=$1 funde=$2 korpora=$3
  local arbeit ziel
  # In memory (/dev/shm) where the system has it: fuzz_analyse_lauf writes
  # its files anew for every input.
  arbeit=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
  local pids=()
  # libFuzzer detects leaks itself; stacks with file and line.
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  if [[ -x /usr/bin/llvm-symbolizer-14 ]]; then
    export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
  fi
  for ziel in "${ZEKOMAT_FUZZ_TARGETS[@]}"; do
    local korpus="$korpora/$ziel"
    mkdir -p "$korpus" "$funde/$ziel" "$arbeit/tmp-$ziel" &&
      cp "$ZEKOMAT_ROOT/tests/fuzz/korpus_${ziel#fuzz_}"/* "$korpus"/ || return 1
    echo "Fuzzing $ziel for $sekunden s (log: $funde/$ziel.log)" >&2
    # Each target's temporary files live in the work folder, also when a
    # crash leaves them behind.
    TMPDIR="$arbeit/tmp-$ziel" "$ZEKOMAT_BUILD_FUZZ/tests/fuzz/$ziel" \
      -max_total_time="$sekunden" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$funde/$ziel/" "$korpus" >"$funde/$ziel.log" 2>&1 &
    pids+=($!)
  done
  local fehler=0 i status
  for i in "${!ZEKOMAT_FUZZ_TARGETS[@]}"; do
    ziel=${ZEKOMAT_FUZZ_TARGETS[$i]}
    status=0
    wait "${pids[$i]}" || status=$?
    local fertig
    fertig=$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$funde/$ziel.log" | tail -n 1 || true)
    if ((status == 0)) && [[ -n $fertig ]]; then
      echo "$ziel: $fertig"
    else
      fehler=1
      echo "$ziel: FAILED (exit code $status); its report:"
      # Without the progress lines and the shadow memory map.
      grep -v -E '^(#[0-9]+|INFO:|Shadow byte|=?>? *0x[0-9a-f]+: |  [A-Z][A-Za-z -]+: +[0-9a-f]{2})' \
        "$funde/$ziel.log" | tail -n 80
      echo "$ziel: findings in $funde/$ziel/:"
      ls -l "$funde/$ziel/"
    fi
  done
  rm -rf "$arbeit"
  return "$fehler"
}
