#!/usr/bin/env bash
# Checks that the package list of scripts/deps.sh is complete: every Debian
# package that owns a CMake package configuration, a pkg-config file or a
# build tool that the configured build found, and every command
# the tests call, must be in the list or be pulled in by it (its Depends and
# Pre-Depends, followed recursively). A machine that happens to have a
# package installed would otherwise hide the gap until a fresh one fails.
#
# Reads only local data (the CMake cache, dpkg's database, apt's cache), so
# it needs no network and takes seconds.
#
# usage: scripts/check-deps.sh <build-dir>
#
# Its own test replaces the machine's data through these variables:
#   TAVLIN_DEPCHECK_PACKAGES  the package list (blank-separated)
#   TAVLIN_DEPCHECK_COMMANDS  the commands the tests call (blank-separated)
#   TAVLIN_DEPCHECK_OWNERS    a file of "package: /path" lines (as dpkg -S prints)
#   TAVLIN_DEPCHECK_DEPENDS   a file as `apt-cache depends --recurse` prints
set -uo pipefail

build=${1:-}
if [ -z "$build" ] || [ ! -f "$build/CMakeCache.txt" ]; then
  echo "usage: $0 <build-dir>  (a configured build with CMakeCache.txt)" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/.." && pwd)
build_dir=$(cd "$build" && pwd)
cache="$build_dir/CMakeCache.txt"

if [ -n "${TAVLIN_DEPCHECK_PACKAGES+x}" ]; then
  read -r -a packages <<<"$TAVLIN_DEPCHECK_PACKAGES"
else
  # shellcheck source=deps.sh
  source "$here/deps.sh"
  packages=("${TAVLIN_PACKAGES[@]}")
fi
if [ -n "${TAVLIN_DEPCHECK_COMMANDS+x}" ]; then
  read -r -a commands <<<"$TAVLIN_DEPCHECK_COMMANDS"
else
  commands=("${TAVLIN_TEST_COMMANDS[@]}")
fi

problems=()
declare -A reason_of   # path -> what found it

# --- What the build found -------------------------------------------------
inside_project() {
  case "$1" in
    "$source_dir"/* | "$build_dir"/*) return 0 ;;
  esac
  return 1
}

add_path() { # path, reason
  inside_project "$1" && return
  [ -e "$1" ] || return
  reason_of["$1"]=$2
}

while IFS= read -r line; do
  key=${line%%:*}
  value=${line#*=}
  case "$line" in
    *_DIR:PATH=/*)
      # A package configuration: the config file inside the folder.
      for f in "$value"/*Config.cmake "$value"/*-config.cmake; do
        if [ -f "$f" ]; then
          add_path "$f" "CMake package ${key%_DIR}"
          break
        fi
      done
      ;;
    CMAKE_CXX_COMPILER:FILEPATH=* | CMAKE_C_COMPILER:FILEPATH=* | CMAKE_MAKE_PROGRAM:FILEPATH=* | \
    CCACHE_PROGRAM:FILEPATH=* | PKG_CONFIG_EXECUTABLE:FILEPATH=*)
      add_path "$value" "build tool $(basename "$value")"
      ;;
    __pkg_config_arguments_*:INTERNAL=*)
      IFS=';' read -r -a args <<<"$value"
      for a in "${args[@]}"; do
        case "$a" in
          REQUIRED | QUIET | IMPORTED_TARGET | GLOBAL | NO_CMAKE_PATH | NO_CMAKE_ENVIRONMENT_PATH | "") continue ;;
        esac
        module=${a%%[<>=]*}
        if pc=$(pkg-config --path "$module" 2>/dev/null) && [ -n "$pc" ]; then
          add_path "$pc" "pkg-config module $module"
        else
          problems+=("pkg-config module $module: the build asked for it, pkg-config cannot find it")
        fi
      done
      ;;
  esac
done <"$cache"

for c in "${commands[@]}"; do
  # An ordinary user's PATH lacks the sbin folders, where the tests look too.
  if p=$(PATH="$PATH:/usr/sbin:/sbin" command -v "$c" 2>/dev/null) && [ -n "$p" ]; then
    add_path "$p" "command $c (tests call it)"
  else
    problems+=("command $c: the tests call it and it is not installed")
  fi
done

# --- Who owns each path ---------------------------------------------------
# The same file can be known under its link, its target and, on merged-/usr
# systems, with or without the /usr prefix; dpkg records only one of them.
variants_of() {
  local p=$1 r
  r=$(readlink -f "$p" 2>/dev/null || echo "$p")
  local v
  for v in "$p" "$r"; do
    echo "$v"
    case "$v" in
      /usr/bin/* | /usr/sbin/* | /usr/lib/* | /usr/lib64/*) echo "${v#/usr}" ;;
      /bin/* | /sbin/* | /lib/* | /lib64/*) echo "/usr$v" ;;
    esac
  done
}

declare -A owners_of # path -> "pkg pkg"
all_variants=()
for p in "${!reason_of[@]}"; do
  while IFS= read -r v; do all_variants+=("$v"); done < <(variants_of "$p")
done

read_owner_lines() { # lines "pkg[:arch][, pkg2]: /path"
  local line pkgs path
  while IFS= read -r line; do
    case "$line" in diversion* | "") continue ;; esac
    pkgs=${line%%: /*}
    path=/${line#*: /}
    pkgs=${pkgs//,/ }
    local clean=""
    for k in $pkgs; do clean+="${k%%:*} "; done
    owners_of["$path"]=$clean
  done
}

if [ ${#all_variants[@]} -gt 0 ]; then
  if [ -n "${TAVLIN_DEPCHECK_OWNERS:-}" ]; then
    read_owner_lines <"$TAVLIN_DEPCHECK_OWNERS"
  else
    read_owner_lines < <(printf '%s\n' "${all_variants[@]}" | sort -u | xargs -d '\n' dpkg -S 2>/dev/null)
  fi
fi

# --- What the list pulls in -----------------------------------------------
# The output is read as a graph (a package line, then its dependencies
# indented below it; a virtual package's providers indented further) and
# followed from the list, so only what the list reaches counts.
if [ -n "${TAVLIN_DEPCHECK_DEPENDS:-}" ]; then
  depends_text=$(cat "$TAVLIN_DEPCHECK_DEPENDS")
else
  depends_text=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances "${packages[@]}" 2>/dev/null)
fi
declare -A edges # package -> "dep dep"
current=""
while IFS= read -r line; do
  case "$line" in
    "") continue ;;
    " "* | "|"*)
      [ -n "$current" ] || continue
      item=${line#"${line%%[! |]*}"}
      case "$item" in
        Depends:* | PreDepends:*) dep=${item#*: } ;;
        *:*) continue ;;
        *) dep=$item ;; # a provider of the virtual package above
      esac
      dep=${dep#<}
      dep=${dep%>}
      dep=${dep%% *}
      edges["$current"]+=" ${dep%%:*}"
      ;;
    *)
      current=${line#<}
      current=${current%>}
      current=${current%%:*}
      ;;
  esac
done <<<"$depends_text"

declare -A pulled
queue=("${packages[@]}")
while [ ${#queue[@]} -gt 0 ]; do
  k=${queue[0]}
  queue=("${queue[@]:1}")
  [ -n "${pulled[$k]:-}" ] && continue
  pulled["$k"]=1
  for d in ${edges[$k]:-}; do
    [ -n "${pulled[$d]:-}" ] || queue+=("$d")
  done
done

# --- Verdict ----------------------------------------------------------------
declare -A missing # package -> reasons
for p in "${!reason_of[@]}"; do
  found=""
  while IFS= read -r v; do
    if [ -n "${owners_of[$v]:-}" ]; then
      found=${owners_of[$v]}
      break
    fi
  done < <(variants_of "$p")
  if [ -z "$found" ]; then
    problems+=("$p (${reason_of[$p]}) belongs to no Debian package")
    continue
  fi
  ok=""
  for k in $found; do
    [ -n "${pulled[$k]:-}" ] && ok=1
  done
  if [ -z "$ok" ]; then
    k=${found%% *}
    missing["$k"]+="${missing[$k]:+; }${reason_of[$p]}"
  fi
done

for k in "${!missing[@]}"; do
  problems+=("package $k is neither in scripts/deps.sh nor pulled in by it; needed for: ${missing[$k]}")
done

if [ ${#problems[@]} -gt 0 ]; then
  echo "The package list in scripts/deps.sh is incomplete:" >&2
  printf '%s\n' "${problems[@]}" | sort | sed 's/^/  - /' >&2
  exit 1
fi
echo "Package list complete: ${#reason_of[@]} files the build and tests use come from listed packages."
