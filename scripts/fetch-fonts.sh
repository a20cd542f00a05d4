#!/usr/bin/env bash
# Fetches the public font faces that the plug-in and the framework embed into
# third_party/fonts/ and checks each against its recorded SHA-256. The build reads them from
# there and needs no network. Which face stands in for which is told in resources/README.md.
#   Quicksand Light/Regular/Medium/Bold: Debian's fonts-quicksand
#   Hamlet Tertia (a gothico-antiqua): Debian's fonts-gotico-antiqua
#   Quicksand SemiBold, ABeeZee, Montserrat Light, Cinzel: npm @expo-google-fonts
# Cinzel and Hamlet Tertia are renamed (tools/fonts/rename_font.py) to the family names the
# plug-in's styles use. Running it again with every file in place does nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dest="$root/third_party/fonts"

# file (relative to $dest) and its SHA-256
expected=(
    "ondrix/Quicksand-Light.ttf 6886a0cc046f686511ac860f8c19cd16bef5a91ab2ba46b3f76507454718abe6"
    "ondrix/Quicksand-Regular.ttf 766f6d81bc3ddc2201ec59be9b18d917e1f6fbb8600c69b573791bb7d01ac94c"
    "ondrix/Quicksand-Medium.ttf a758c1bccf8fb64e03506b7b1fc39dea3a298829e3a25602bd1e65303abad9da"
    "ondrix/Quicksand-SemiBold.ttf 11fc358c00af45748b2fdb8f5e23030a46affa77542d2a371145b140f3e9db43"
    "ondrix/Quicksand-Bold.ttf f3d4b33309aeccaede4e371a935608af5be8f640ed51af6f393a523c02e24f1a"
    "emberwick/ABeeZee-Regular.ttf 5756619eeb7647d91ed659a70ed65c2eed2ca630a3417ed039a4105e32a0f20d"
    "emberwick/Montserrat-Light.ttf 963d772c9c44b3c401b257d693ad26006fc7bd54215957d51356b40e36353f84"
    "emberwick/Norse.ttf fe13d6b6adae87a5c9570102e6fa494859f5b69ce775901eaf9c01ef3206e77d"
    "emberwick/Norsebold.ttf 30d9e981c3def6bfc4edcfc7ac49c7b4f09bb944514eb8288b2a3cc9099e2aad"
    "emberwick/RunicFont.ttf cb083407acee725c1e7f54d0414b353090cb90245cc84e52366351f5b4d128e8"
)

all_present() {
    local entry
    for entry in "${expected[@]}"; do
        set -- $entry
        [ -f "$dest/$1" ] && [ "$(sha256sum "$dest/$1" | cut -d' ' -f1)" = "$2" ] || return 1
    done
}

if all_present; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
apt_install() {
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$@"
}

quicksand_dir=/usr/share/fonts/truetype/quicksand
[ -f "$quicksand_dir/Quicksand-Light.ttf" ] || apt_install fonts-quicksand
gotico_dir=/usr/share/fonts/opentype/gotico-antiqua
[ -f "$gotico_dir/Hamlet-Tertia18.otf" ] || apt_install fonts-gotico-antiqua
# Debian's npm would replace a node that came another way: only install it when npm is missing.
command -v npm >/dev/null || apt_install npm
command -v python3 >/dev/null || apt_install python3

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Unpacks an npm package (name@version) into $work/<name> and prints that folder.
npm_unpack() {
    local spec="$1" name="${1%@*}"
    local dir="$work/${name//\//_}"
    mkdir -p "$dir"
    (cd "$dir" && npm pack --silent "$spec" >/dev/null && tar xzf ./*.tgz)
    echo "$dir/package"
}

mkdir -p "$dest/ondrix" "$dest/emberwick"
for weight in Light Regular Medium Bold; do
    cp "$quicksand_dir/Quicksand-$weight.ttf" "$dest/ondrix/Quicksand-$weight.ttf"
done

quicksand="$(npm_unpack @expo-google-fonts/quicksand@0.4.1)"
cp "$quicksand/600SemiBold/Quicksand_600SemiBold.ttf" "$dest/ondrix/Quicksand-SemiBold.ttf"

abeezee="$(npm_unpack @expo-google-fonts/abeezee@0.2.3)"
cp "$abeezee/ABeeZee_400Regular.ttf" "$dest/emberwick/ABeeZee-Regular.ttf"

montserrat="$(npm_unpack @expo-google-fonts/montserrat@0.4.2)"
cp "$montserrat/300Light/Montserrat_300Light.ttf" "$dest/emberwick/Montserrat-Light.ttf"

rename="$root/tools/fonts/rename_font.py"
cinzel="$(npm_unpack @expo-google-fonts/cinzel@0.4.2)"
python3 "$rename" "$cinzel/400Regular/Cinzel_400Regular.ttf" "$dest/emberwick/Norse.ttf" \
    --family Norse --style Regular --weight 400
python3 "$rename" "$cinzel/700Bold/Cinzel_700Bold.ttf" "$dest/emberwick/Norsebold.ttf" \
    --family Norse --style Bold --weight 700

# OpenType (CFF) outlines under the file name the resource list gives the face.
python3 "$rename" "$gotico_dir/Hamlet-Tertia18.otf" "$dest/emberwick/RunicFont.ttf" \
    --family "Runic Font" --style Bold --weight 700

failed=0
for entry in "${expected[@]}"; do
    set -- $entry
    actual="$(sha256sum "$dest/$1" | cut -d' ' -f1)"
    if [ "$actual" != "$2" ]; then
        echo "fetch-fonts: $1 has SHA-256 $actual, expected $2" >&2
        rm -f "$dest/$1"
        failed=1
    fi
done
exit $failed
