#!/usr/bin/env bash
# Holds every source folder to the includes its layer may make.
#
#   tests/layers.sh [SOURCE_ROOT]
#
# Lowest first: common/ and the formats know nothing of the rest; the
# graphics library reads the formats; the host stands on both; the clock's
# subsystems draw through graph.h and read the time through services.h, and
# never reach the host-only headers or the library's internals; app/ wires it
# all together. Only sdl_host.cpp, given_window.cpp and sdl_wayland.cpp see
# SDL, only given_window.cpp sees Xlib, only sdl_wayland.cpp libwayland,
# only the formats see libpng and zlib, and the layers below app/ use
# nothing but the C++ library from the system. Prints every include that breaks a rule and fails if there is one.
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

failures=0

# fail WHERE WHY
fail() {
  printf '%s: %s\n' "$1" "$2"
  failures=$((failures + 1))
}

# The project headers a folder's files may include, as patterns of paths
# relative to src/.
allowed_project() {
  case $1 in
    src/common/*) echo 'common/*' ;;
    src/platform/formats/*) echo 'platform/formats/*' ;;
    src/platform/graph/*) echo 'platform/graph/* platform/formats/*' ;;
    # The calendar knows nothing of the clock: the host's times are its dates.
    src/platform/host/*) echo 'platform/host/* platform/graph/graph.h platform/graph/graph_host.h platform/formats/*
                               common/calendar.h' ;;
    src/scene/* | src/face/* | src/hands/* | src/themes/*)
      echo 'common/* scene/* face/* hands/* themes/* platform/graph/graph.h platform/host/services.h'
      ;;
    src/app/*) echo 'app/* common/* scene/* face/* hands/* themes/* platform/graph/graph.h
                     platform/graph/graph_host.h platform/formats/* platform/host/*' ;;
    tools/*) echo 'platform/formats/*' ;;
    *) echo '' ;;
  esac
}

# Whether a system header may be included from a file: SDL, libpng and zlib
# each by their own file only; POSIX headers by the host and the formats that
# write files; below them the C++ library alone.
allowed_system() {
  local file=${1%:*} header=$2
  case $header in
    SDL*) [[ $file == src/platform/host/sdl_host.cpp || $file == src/platform/host/given_window.cpp ||
      $file == src/platform/host/sdl_wayland.cpp ]] ;;
    X11/*) [[ $file == src/platform/host/given_window.cpp ]] ;;
    wayland-*.h) [[ $file == src/platform/host/sdl_wayland.cpp ]] ;;
    png.h) [[ $file == src/platform/formats/png_snapshot.cpp || $file == tools/* ]] ;;
    zlib.h) [[ $file == src/platform/formats/bgi_image.cpp || $file == tools/* ]] ;;
    CLI/*) [[ $file == src/app/cli.cpp ]] ;;
    *.h | */*) [[ $file == src/platform/host/* || $file == src/platform/formats/png_snapshot.cpp ||
      $file == tools/* ]] ;;
    *) true ;;
  esac
}

while IFS= read -r file; do
  patterns=$(allowed_project "$file")
  line=0
  while IFS= read -r text; do
    line=$((line + 1))
    where="$file:$line"
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      header=${BASH_REMATCH[1]}
      ok=false
      for pattern in $patterns; do
        # shellcheck disable=SC2053  # the pattern is meant to glob
        if [[ $header == $pattern ]]; then
          ok=true
          break
        fi
      done
      $ok || fail "$where" "\"$header\" is not for this layer"
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      header=${BASH_REMATCH[1]}
      allowed_system "$where" "$header" || fail "$where" "<$header> is not for this layer"
    fi
  done <"$file"
done < <(find src tools -name '*.cpp' -o -name '*.h' | sort)

if ((failures > 0)); then
  echo "$failures include(s) across layers: see src/platform/README.md for what each layer may use"
  exit 1
fi
echo "every include keeps to its layer"
