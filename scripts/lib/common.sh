# Shared by the README's commands: installs missing Debian packages and configures the build.

VELLPORT_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git gh python3 xvfb xauth
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-httpserver-dev
  qt6-image-formats-plugins qcoro-qt6-dev libsodium-dev libgtest-dev libgmock-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-window
  qml6-module-qtquick-templates qml6-module-qtquick-dialogs qml6-module-qtqml-workerscript qml6-module-qtqml
  clang libclang-rt-14-dev openssl dbus-daemon fonts-inter breeze-icon-theme qt6-svg-dev
  qml6-module-qtquick-shapes qml6-module-qtqml-models qml6-module-qt-labs-folderlistmodel libxcb1-dev
)

vellport_root() {
  cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd
}

# apt-get only when something is missing; `apt-get update` only then too.
vellport_install_packages() {
  local missing=()
  local pkg
  for pkg in "${VELLPORT_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# vellport_build <build-dir> [extra cmake arguments...]
vellport_build() {
  local root build
  root=$(vellport_root)
  # The precompiled headers defeat ccache unless it may ignore their defines and time macros; a base folder
  # lets checkouts in other folders share the cache.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
  build=$1
  shift
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$build" --parallel "${VELLPORT_JOBS:-$(nproc)}"
}
