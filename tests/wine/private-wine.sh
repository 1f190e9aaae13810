# Sourced by the Wine checks: a Wine of their own in the temporary folder
# WORK, with a home, a runtime folder and a prefix there. Nothing of Wine's
# may reach the user's home (no ~/.wine, no menu entries), and Wine offers
# to install neither Mono nor Gecko. No X display until the check starts one.
#   private_wine WORK
private_wine() {
  local work=$1
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
  export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset DISPLAY WAYLAND_DISPLAY
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$WINEPREFIX"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# A Windows path (Z: is the root of the Linux file system in every prefix).
winpath() { printf 'Z:%s' "${1//\//\\}"; }
