#!/usr/bin/env bash
# Makes the Debian package of tavrin-cli with CPack: tavrin-cli_<version>_<arch>.deb, holding
# /usr/bin/tavrin-cli and its manual page.
#
# Usage: scripts/package-linux.sh [BUILD_DIR [OUT_DIR]]
# BUILD_DIR (default build/cli, configured with the cli preset when it does not exist yet) is
# built as needed; the package lands in OUT_DIR (default BUILD_DIR), whose path is printed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/cli}

if [ ! -f "$build/CPackConfig.cmake" ]; then
  [ "$build" = "$root/build/cli" ] || { echo "package-linux: $build is not a configured build folder" >&2; exit 1; }
  (cd "$root" && cmake --preset cli >/dev/null)
fi
build=$(cd "$build" && pwd)
out=$(mkdir -p "${2:-$build}" && cd "${2:-$build}" && pwd)
cmake --build "$build" --target tavrin-cli >/dev/null
# CPack says what it does; that is shown only when it fails.
log=$(cpack --config "$build/CPackConfig.cmake" -B "$out" 2>&1) || { echo "$log" >&2; exit 1; }
rm -rf "$out/_CPack_Packages"
ls -t "$out"/tavrin-cli_*.deb | head -1
