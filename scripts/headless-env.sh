# Sourced by the test scripts: a scratch home, data folder and runtime folder, removed at exit, and Qt and SDL
# without a display or a sound card, so the suite never touches the learner's files or needs a desktop.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" MARVOLEN_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
