# Shared by scripts/run and scripts/test (sourced, not run): the packages a
# build needs on Debian 12, their installation, and the CMake configure and
# build into build/ under the repository root.

ZEKOMAT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZEKOMAT_BUILD="$ZEKOMAT_ROOT/build"

# Everything the build, the tests and the benchmarks need.
ZEKOMAT_PACKAGES=(cmake g++ ninja-build libgtest-dev libbenchmark-dev pkg-config
  libwxgtk3.2-dev libgtk-3-dev xvfb xauth fonts-dejavu-core)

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

# Configures build/ (Release, Ninja) unless it already is, and builds all.
zekomat_build() {
  local cache="$ZEKOMAT_BUILD/CMakeCache.txt"
  # A build directory made with another generator cannot be reused.
  if [[ -f $cache ]] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache"; then
    echo "Removing $ZEKOMAT_BUILD: it was not configured for Ninja" >&2
    rm -rf "$ZEKOMAT_BUILD"
  fi
  cmake -S "$ZEKOMAT_ROOT" -B "$ZEKOMAT_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$ZEKOMAT_BUILD" -j2
}
