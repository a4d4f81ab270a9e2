# Sourced by the build and test scripts: ccache for every build when it is installed
# (its cache in ~/.cache/ccache outlives the build folders, so a second run on one
# machine compiles little), and a line with each stage's time when the stage ends.

cmake_launcher=()
if command -v ccache >/dev/null; then
    cmake_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Paths inside the checkout are hashed relative to it: a fresh clone elsewhere hits too.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
    # With -g ccache hashes the working folder too (it lands in the debug information);
    # leave it out so that the clone's place does not matter.
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
    # rcc otherwise puts each picture's modification time, new in every clone, into its output.
    export QT_RCC_SOURCE_DATE_OVERRIDE=${QT_RCC_SOURCE_DATE_OVERRIDE:-1}
fi

stage_started=$SECONDS
stage_done() {
    echo "== stage done: $1 ($((SECONDS - stage_started)) s)" >&2
    stage_started=$SECONDS
}
