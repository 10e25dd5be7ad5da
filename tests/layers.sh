#!/usr/bin/env bash
# Holds every source file under src/ and tools/ to the includes its layer
# may make.
#
#   tests/layers.sh [SOURCE_ROOT]
#
# Lowest first: common/ knows nothing of the rest; the operating system's
# seam (platform/os/: one header a concern, an implementation for each
# system beside it) sees only the calendar; the formats know nothing of the
# rest but that seam; the graphics library reads the formats; the host layer (platform/host/: the
# services, the picture, the snapshot clock, the stop signals, the host
# contract) stands on both; each host (a folder of its own: platform/x11/, platform/kms/,
# platform/wayland/, platform/web/) stands on the host layer and includes
# no other host's files; the clock's subsystems draw through graph.h and read the time
# through services.h, include no other subsystem but where SIDEWAYS below
# says so, and never reach the host-only headers or the library's
# internals; app/ wires it all together, and only the files that choose
# the host (CHOOSE_HOST) include a host's own header.
#
# System headers: Xlib (with XKB, RandR and the screen saver extension)
# only in the X11 host, libwayland only in the Wayland host,
# libdrm, libevdev and libudev only in the console host (platform/kms/),
# emscripten's headers only in the web host, libpng only in png_snapshot.cpp
# and zlib only in the formats, the system's own headers (POSIX, Linux,
# Windows) only in the seam's implementations (platform/os/*_posix.cpp,
# *_win32.cpp) and in the hosts bound to a Unix display system (UNIX_HOSTS);
# everything else uses nothing but the C++ library, and calls none of the
# system's functions that the C++ library's headers bring along
# (SYSTEM_CALLS). A header of src/ included in <> is
# checked as if in "", and a path with .. in it is refused, so neither is a
# way around the rules. A file in a folder without a layer fails, so a new
# folder is given one here. Prints every include that breaks a rule and
# fails if there is one.
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

failures=0

# fail WHERE WHY
fail() {
  printf '%s: %s\n' "$1" "$2"
  failures=$((failures + 1))
}

# The includes that cross between subsystems of one layer, or reach above
# the layer's rule, each as "FILE HEADER" and why. An entry no file makes
# any more fails too, so the list stays the list of what is there.
SIDEWAYS=(
  # The red theme is the scene's opening palette.
  "src/scene/scene.cpp themes/themes.h"
)

# The files that choose which host runs, and so may name a host's own
# header.
CHOOSE_HOST=(src/app/main.cpp src/app/host_choice.cpp src/app/web_main.cpp src/app/main_win32.cpp)

# The hosts that talk to a Unix display system (X11, Wayland, the console's
# DRM) and may use what it needs of the system: poll, mmap, memfd, ioctl.
UNIX_HOSTS=(wayland x11 kms)
# ... and the hosts bound to Windows' own (Win32 windows, its imaging component).
WINDOWS_HOSTS=(win32)

# Functions of POSIX that <ctime>, <csignal>, <cstdio> or <cstdlib> declare
# beside the C++ library's own: called above the seam, they would tie that
# file to POSIX as an include would.
SYSTEM_CALLS='clock_gettime|nanosleep|usleep|localtime_r|gmtime_r|tzset|sigaction|sigprocmask|pthread_sigmask|timer_create|timer_settime|isatty|fileno|fdopen|open_memstream|fsync|fdatasync|pipe2?|fork|waitpid|poll|signalfd|memfd_create|mmap|ioctl|dup2?|setenv|unsetenv|getpid|readlink|lstat|fchmod|fchown|unlinkat|renameat|openat'

# The host a file of src/ belongs to, in $owner, or nothing: any folder of
# platform/ but the four shared layers is a host of its own. (A variable,
# not printed: a subshell for each include is most of the check's time.)
host_of() {
  owner=
  case $1 in
    src/platform/os/* | src/platform/formats/* | src/platform/graph/* | src/platform/host/*) ;;
    src/platform/*/*)
      owner=${1#src/platform/}
      owner=${owner%%/*}
      ;;
  esac
}

# The project headers a folder's files may include, as patterns of paths
# relative to src/; "none" for a folder that has no layer.
allowed_project() {
  case $1 in
    src/common/*) echo 'common/*' ;;
    src/platform/os/*) echo 'platform/os/* common/calendar.h' ;;
    src/platform/formats/*) echo 'platform/formats/* platform/os/*' ;;
    src/platform/graph/*) echo 'platform/graph/* platform/formats/*' ;;
    # The calendar knows nothing of the clock: the host's times are its dates.
    src/platform/host/* | src/platform/*/*)
      echo 'platform/host/* platform/graph/graph.h platform/graph/graph_host.h platform/formats/* platform/os/*
            common/calendar.h'
      ;;
    src/scene/* | src/face/* | src/hands/* | src/themes/*)
      local rest=${1#src/}
      echo "${rest%%/*}/* common/* platform/graph/graph.h platform/host/services.h"
      ;;
    src/app/*) echo 'app/* common/* scene/* face/* hands/* themes/* platform/graph/graph.h
                     platform/graph/graph_host.h platform/formats/* platform/host/* platform/os/*' ;;
    tools/*) echo 'platform/formats/*' ;;
    *) echo none ;;
  esac
}

# Whether a file may use the system itself (its headers, its functions):
# the seam's implementations, and the hosts bound to a Unix display system.
uses_system() {
  local file=$1 host
  [[ $file == src/platform/os/*_posix.cpp || $file == src/platform/os/*_win32.cpp ]] && return 0
  host_of "$file"
  host=$owner
  [[ -n $host && " ${UNIX_HOSTS[*]} ${WINDOWS_HOSTS[*]} " == *" $host "* ]]
}

# Whether a system header may be included from a file: each window system's
# and format's library by its own files only; the system's own headers by
# the files uses_system names; elsewhere the C++ library alone.
allowed_system() {
  local file=$1 header=$2 host
  host_of "$file"
  host=$owner
  case $header in
    X11/*) [[ $host == x11 ]] ;;
    wayland-*.h) [[ $host == wayland ]] ;;
    xkbcommon/* | libdecor*.h | *-client-protocol.h) [[ $host == wayland ]] ;;
    # The console's display, keyboards and devices; the kernel's own
    # headers (linux/kd.h, linux/vt.h, the key codes) are any host's.
    xf86drm*.h | drm/* | libdrm/* | libevdev/* | libinput.h | libudev.h) [[ $host == kms ]] ;;
    emscripten.h | emscripten/*) [[ $host == web ]] ;;
    png.h) [[ $file == src/platform/formats/png_snapshot.cpp || $file == tools/* ]] ;;
    zlib.h) [[ $file == src/platform/formats/*.cpp || $file == tools/* ]] ;;
    CLI/*) [[ $file == src/app/cli.cpp ]] ;;
    *.h | */*) uses_system "$file" ;;
    *) true ;;
  esac
}

declare -A sideways=() sideways_used=()
for entry in "${SIDEWAYS[@]}"; do sideways[$entry]=1; done

# check_project FILE WHERE HEADER PATTERNS
check_project() {
  local file=$1 where=$2 header=$3 patterns=$4 pattern host target
  if [[ $header == *..* || $header == ./* ]]; then
    fail "$where" "\"$header\": name a header by its path from src/"
    return
  fi
  if [[ -n ${sideways["$file $header"]:-} ]]; then
    sideways_used["$file $header"]=1
    return
  fi
  # A host's own headers: for its own files, and those that pick the host.
  host_of "src/$header"
  target=$owner
  if [[ -n $target ]]; then
    host_of "$file"
    host=$owner
    if [[ $target == "$host" || " ${CHOOSE_HOST[*]} " == *" $file "* ]]; then
      return
    elif [[ -n $host ]]; then
      fail "$where" "\"$header\" is the $target host's own: the $host host includes no other host's files"
    else
      fail "$where" "\"$header\" is the $target host's own: only ${CHOOSE_HOST[*]}, which choose the host, include it"
    fi
    return
  fi
  for pattern in $patterns; do
    # shellcheck disable=SC2053  # the pattern is meant to glob
    [[ $header == $pattern ]] && return
  done
  fail "$where" "\"$header\" is not for this layer"
}

while IFS= read -r file; do
  patterns=$(allowed_project "$file")
  if [[ $patterns == none ]]; then
    fail "$file" "no layer for this folder: give it one in tests/layers.sh and src/platform/README.md"
    continue
  fi
  if ! uses_system "$file"; then
    calls="(^|[^[:alnum:]_.>])($SYSTEM_CALLS)[[:space:]]*\\("
    while IFS=: read -r line text; do
      code=${text%%//*}  # a comment may name them
      if [[ $code =~ $calls ]]; then
        fail "$file:$line" "${BASH_REMATCH[2]}() is the system's: call it through platform/os/"
      fi
    done < <(grep -nE "$calls" "$file" || true)
  fi
  mapfile -t texts <"$file"
  line=0
  for text in "${texts[@]}"; do
    line=$((line + 1))
    where="$file:$line"
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      check_project "$file" "$where" "${BASH_REMATCH[1]}" "$patterns"
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      header=${BASH_REMATCH[1]}
      if [[ $header == *..* || -e src/$header ]]; then
        check_project "$file" "$where" "$header" "$patterns"
      else
        allowed_system "$file" "$header" || fail "$where" "<$header> is not for this layer"
      fi
    fi
  done
done < <(find src tools -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.inc' -o -name '*.def' \) |
  sort)

for entry in "${SIDEWAYS[@]}"; do
  [[ -n ${sideways_used[$entry]:-} ]] || fail "${entry%% *}" "no longer includes ${entry#* }: take it out of SIDEWAYS"
done

if ((failures > 0)); then
  echo "$failures include(s) or call(s) across layers: see src/platform/README.md for what each layer may use"
  exit 1
fi
echo "every include keeps to its layer"
