#!/bin/sh
# Wine as the Windows build runs it: a prefix inside the build tree, so
# nothing touches the user's own; no debug output; no Mono or Gecko prompt on
# the prefix's first start.
#   wine_env.sh BUILD_DIR COMMAND [ARGS...]   run COMMAND so
#   . wine_env.sh BUILD_DIR                   set it up in this shell
export WINEPREFIX="$1/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ $# -gt 1 ]; then
  shift
  exec "$@"
fi
