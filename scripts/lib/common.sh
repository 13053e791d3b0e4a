# Shared by the README's commands: installs missing Debian packages, configures and builds, and times phases.

VELLPORT_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git git-lfs gh openssh-client python3 xvfb xauth lld locales
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-httpserver-dev
  qt6-image-formats-plugins qcoro-qt6-dev libsodium-dev libicu-dev libgtest-dev libgmock-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-window
  qml6-module-qtquick-templates qml6-module-qtquick-dialogs qml6-module-qtqml-workerscript qml6-module-qtqml
  clang libclang-rt-14-dev openssl dbus-daemon fonts-inter breeze-icon-theme qt6-svg-dev
  qml6-module-qtquick-shapes qml6-module-qtqml-models qml6-module-qt-labs-folderlistmodel libxcb1-dev
  libcanberra-dev fonts-noto-color-emoji qt6-xdgdesktopportal-platformtheme
)

vellport_root() {
  cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd
}

vellport_jobs() {
  echo "${VELLPORT_JOBS:-$(nproc)}"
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
  # Another installation may hold the package manager (unattended upgrades on a new machine, or the other
  # script started alongside): both steps wait for it rather than fail at once.
  vellport_apt_update "${sudo[@]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o "DPkg::Lock::Timeout=$VELLPORT_PACKAGE_LOCK_WAIT" "${missing[@]}"
}

# How long set-up waits for another installation to let go of the package manager, in seconds.
VELLPORT_PACKAGE_LOCK_WAIT=300

# vellport_apt_update [sudo]: `apt-get update`, tried again while another one holds the lists lock. That lock
# has no waiting option of its own, and apt locks it with fcntl, which `flock` does not see.
vellport_apt_update() {
  local deadline=$((SECONDS + VELLPORT_PACKAGE_LOCK_WAIT)) output told=
  until output=$("$@" env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get update -qq 2>&1); do
    if [[ $output != *"Could not get lock"* ]] || ((SECONDS >= deadline)); then
      printf '%s\n' "$output" >&2
      return 1
    fi
    if [ -z "$told" ]; then
      echo "Waiting for another package installation to finish (up to $((VELLPORT_PACKAGE_LOCK_WAIT / 60)) minutes)..."
      told=1
    fi
    sleep 2
  done
  if [ -n "$output" ]; then
    printf '%s\n' "$output" >&2
  fi
}

# Whether the compile cache holds anything. On an empty cache (a fresh machine) ccache only costs time, so the
# build goes without it; CMakeLists.txt sets it up where it is used.
vellport_ccache_has_content() {
  command -v ccache >/dev/null 2>&1 || return 1
  local dir
  dir=$(ccache -k cache_dir 2>/dev/null) || return 1
  [ -d "$dir" ] && [ -n "$(find "$dir" -mindepth 2 -type f -print -quit 2>/dev/null)" ]
}

# vellport_configure <build-dir> [extra cmake arguments...]
# The test build, which `scripts/test` and CI use: optimised as shipped (-O2, so flow-based warnings such as
# -Wmaybe-uninitialized still fire) with line tables only (-g1: backtraces keep files and lines, the build and
# its links get much lighter), unity batches and lld (both set in CMakeLists.txt).
vellport_configure() {
  local build=$1
  shift
  cmake -S "$(vellport_root)" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "$@"
}

# vellport_build <build-dir> [extra cmake arguments...]: configures the test build and builds all of it.
vellport_build() {
  local build=$1
  vellport_configure "$@"
  cmake --build "$build" --parallel "$(vellport_jobs)"
}

# vellport_phase <name>: ends the phase running (if any) and starts the next; vellport_phase_report ends the
# last one and prints them all.
VELLPORT_PHASES=()
vellport_phase() {
  local now=$EPOCHREALTIME
  if [ -n "${VELLPORT_PHASE_NAME:-}" ]; then
    VELLPORT_PHASES+=("$VELLPORT_PHASE_NAME" "$(vellport_elapsed_ms "$VELLPORT_PHASE_START" "$now")")
  fi
  VELLPORT_PHASE_NAME=${1:-}
  VELLPORT_PHASE_START=$now
}

# Prints each phase's time and their sum; as an EXIT trap it also shows how far a failed run got.
vellport_phase_report() {
  local status=$? i total=0
  vellport_phase
  echo
  echo "Phase times (wall clock):"
  for ((i = 0; i < ${#VELLPORT_PHASES[@]}; i += 2)); do
    total=$((total + VELLPORT_PHASES[i + 1]))
    printf '  %-12s %s\n' "${VELLPORT_PHASES[i]}" "$(vellport_format_ms "${VELLPORT_PHASES[i + 1]}")"
  done
  printf '  %-12s %s\n' "total" "$(vellport_format_ms "$total")"
  return "$status"
}

# Milliseconds between two $EPOCHREALTIME readings (whose decimal mark follows the locale).
vellport_elapsed_ms() {
  local start=${1/[.,]/} end=${2/[.,]/}
  echo $(((10#$end - 10#$start) / 1000))
}

vellport_format_ms() {
  local ms=$1
  printf '%d:%02d.%d' $((ms / 60000)) $((ms / 1000 % 60)) $((ms / 100 % 10))
}
