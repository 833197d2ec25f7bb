#!/usr/bin/env bash
# Checks what a user gets from a build: the installed tree, its desktop integration as the
# freedesktop validators see it, and the Debian package.
#
# Usage: check-install.sh BUILD_DIR SOURCE_DIR PART
#   install   cmake --install into a temporary prefix; every expected file is there
#   validate  desktop-file-validate, appstreamcli and update-mime-database accept the
#             installed desktop entry, metainfo and file type
#   package   cpack -G DEB; the package declares its dependencies, holds the same tree under
#             /usr, and its zuro-run runs programs after dpkg-deb -x
set -euo pipefail

build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
part=$3
app_id=org.zuro.Zuro
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$part: $failures failure(s)" >&2
        exit 1
    fi
    echo "$part: all checks passed"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }
# The install directories this build was configured with, relative to the prefix; CTest
# passes them, since GNUInstallDirs derives some of them without caching them.
bindir=${ZURO_INSTALL_BINDIR:-bin}
datadir=${ZURO_INSTALL_DATADIR:-share}
mandir=${ZURO_INSTALL_MANDIR:-share/man}
docdir=${ZURO_INSTALL_DOCDIR:-share/doc/zuro}
editor_built=no
[ -x "$build/zuro" ] && editor_built=yes

# A program in Windows-1251 with CR LF breaks, as the editor saves it; it prints 42.
make_program() {
    printf 'ЗАГ 2\r\nУМН 21\r\nВЫВ' | iconv -f utf-8 -t cp1251 >"$1"
}

# Width and height of a PNG file, from its IHDR chunk.
png_size() {
    local b
    read -r -a b < <(od -An -tu1 -j16 -N8 "$1" | tr -s ' \n' '  ')
    echo "$((b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]))x$((b[4] << 24 | b[5] << 16 | b[6] << 8 | b[7]))"
}

# The files of an installed tree: check_tree PREFIX BINDIR DATADIR MANDIR DOCDIR, the
# directories relative to PREFIX.
check_tree() {
    local prefix=$1 bindir=$2 datadir=$3 mandir=$4 docdir=$5
    local file

    [ -x "$prefix/$bindir/zuro-run" ] || fail "$bindir/zuro-run is not installed"
    if [ "$editor_built" = yes ]; then
        [ -x "$prefix/$bindir/zuro" ] ||
            fail "$bindir/zuro is not installed although the build has the editor (install rule missing?)"
    fi

    for file in 1.TXT 2.TXT; do
        if [ ! -f "$prefix/$datadir/zuro/$file" ]; then
            fail "$datadir/zuro/$file is not installed"
        elif ! cmp -s "$source/data/$file" "$prefix/$datadir/zuro/$file"; then
            fail "$datadir/zuro/$file differs from data/$file"
        fi
    done

    # The manual's page, which F1 over the help opens from there.
    cmp -s "$build/manual.html" "$prefix/$docdir/manual.html" ||
        fail "$docdir/manual.html is not installed as the build made it"

    # The course's tasks, which the check in the editor lists, and which the page's
    # exercises link to from where the page is installed.
    local task linked
    for task in "$source"/data/tasks/*.toml; do
        cmp -s "$task" "$prefix/$datadir/zuro/tasks/${task##*/}" ||
            fail "the task ${task##*/} is not installed in $datadir/zuro/tasks"
    done
    linked=0
    while read -r task; do
        linked=$((linked + 1))
        [ -f "$prefix/$docdir/$task" ] || fail "the installed page links to $task, which is not installed"
    done < <(grep -o '<a class="task" href="[^"]*"' "$prefix/$docdir/manual.html" 2>/dev/null | sed 's/.*href="//; s/"$//')
    [ "$linked" -gt 0 ] || fail "the installed page links to no task"

    local example count=0
    for example in "$source"/examples/*.ZUR; do
        [ -e "$example" ] || continue
        count=$((count + 1))
        cmp -s "$example" "$prefix/$datadir/zuro/examples/${example##*/}" ||
            fail "example ${example##*/} is not installed as it is in examples/"
    done
    echo "$count example programs in examples/"

    local icons=$prefix/$datadir/icons/hicolor
    cmp -s "$source/data/$app_id.svg" "$icons/scalable/apps/$app_id.svg" ||
        fail "the scalable icon is not installed"
    local size
    for size in 48 256; do
        file=$icons/${size}x$size/apps/$app_id.png
        if [ ! -f "$file" ]; then
            fail "the $size px icon is not installed"
        elif [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
            fail "the $size px icon is not a PNG file"
        elif [ "$(png_size "$file")" != "${size}x$size" ]; then
            fail "the $size px icon is $(png_size "$file")"
        fi
    done

    [ -f "$prefix/$datadir/applications/$app_id.desktop" ] || fail "the desktop entry is not installed"
    [ -f "$prefix/$datadir/mime/packages/$app_id.xml" ] || fail "the file type is not installed"
    [ -f "$prefix/$datadir/metainfo/$app_id.metainfo.xml" ] || fail "the metainfo is not installed"
    [ -f "$prefix/$docdir/copyright" ] || fail "$docdir/copyright is not installed"
    [ -f "$prefix/$docdir/CHANGELOG.md" ] || fail "$docdir/CHANGELOG.md is not installed"

    local page
    for page in zuro-run zuro; do
        file=$prefix/$mandir/man1/$page.1.gz
        if [ ! -f "$file" ]; then
            fail "the manual page $page(1) is not installed"
        elif ! MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "^NAME"; then
            fail "the installed manual page $page(1) does not render"
        fi
    done

    # The desktop entry names a program and an icon that the tree provides.
    local entry=$prefix/$datadir/applications/$app_id.desktop
    if [ -f "$entry" ]; then
        grep -qx "Icon=$app_id" "$entry" || fail "the desktop entry's icon is not $app_id"
        grep -qx 'Exec=zuro %f' "$entry" || fail "the desktop entry does not start zuro with a file"
        local entry_type mime_type
        entry_type=$(sed -n 's/^MimeType=\([^;]*\);$/\1/p' "$entry")
        mime_type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$prefix/$datadir/mime/packages/$app_id.xml")
        if [ -z "$entry_type" ] || [ "$entry_type" != "$mime_type" ]; then
            fail "the desktop entry's type '$entry_type' is not the installed file type '$mime_type'"
        fi
        grep -q "<mediatype>$mime_type</mediatype>" "$prefix/$datadir/metainfo/$app_id.metainfo.xml" ||
            fail "the metainfo does not provide the file type $mime_type"
    fi
}

install_tree() {
    local prefix=$1
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; fail "cmake --install failed"; finish; }
}

case $part in
install)
    prefix=$work/prefix
    install_tree "$prefix"
    check_tree "$prefix" "$bindir" "$datadir" "$mandir" "$docdir"

    # The installed runner is the one just built, and it runs a program.
    make_program "$work/answer.ZUR"
    [ "$("$prefix/$bindir/zuro-run" --version)" = "zuro-run $version" ] ||
        fail "the installed zuro-run does not report version $version"
    [ "$("$prefix/$bindir/zuro-run" "$work/answer.ZUR")" = 42 ] ||
        fail "the installed zuro-run does not run a program"
    ;;

validate)
    prefix=$work/prefix
    install_tree "$prefix"
    share=$prefix/$datadir

    # desktop-file-validate prints hints (such as two main categories) without failing; its
    # status says whether the entry is valid.
    desktop-file-validate "$share/applications/$app_id.desktop" ||
        fail "desktop-file-validate rejects the desktop entry"

    # appstreamcli fails on errors and warnings; info and pedantic notes pass.
    appstreamcli validate --no-net --no-color "$share/metainfo/$app_id.metainfo.xml" ||
        fail "appstreamcli rejects the metainfo"
    # The tree as a whole: the metainfo together with the desktop entry it launches.
    appstreamcli validate-tree --no-net --no-color "$prefix" ||
        fail "appstreamcli rejects the installed tree"

    xmllint --noout "$share/mime/packages/$app_id.xml" || fail "the file type is not well-formed XML"
    # The file type compiles into the MIME database and claims the extension in any case.
    cp -r "$share/mime" "$work/mime"
    if ! XDG_DATA_DIRS=$work update-mime-database "$work/mime" 2>"$work/mime.err" || [ -s "$work/mime.err" ]; then
        cat "$work/mime.err" >&2
        fail "update-mime-database does not accept the file type"
    fi
    type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$share/mime/packages/$app_id.xml")
    [ -f "$work/mime/$type.xml" ] || fail "update-mime-database made no entry for $type"
    # A glob without the case-sensitive flag is stored in lower case and matches a.ZUR and
    # a.zur alike.
    grep -qE "^[0-9]+:$type:\*\.zur$" "$work/mime/globs2" ||
        fail "the MIME database does not map *.ZUR and *.zur to $type"
    grep -q "^$type text/plain$" "$work/mime/subclasses" || fail "$type is not a kind of text/plain"
    ;;

package)
    out=$work/out
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; finish; }
    debs=("$out"/*.deb)
    if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        fail "cpack made ${#debs[@]} packages, not one"
        finish
    fi
    deb=${debs[0]}
    echo "package: ${deb##*/}"

    [ "$(dpkg-deb -f "$deb" Package)" = zuro ] || fail "the package is not named zuro"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"
    [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "the package has no maintainer"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    for needed in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins fonts-liberation; do
        # Each entry of the comma-separated list may carry a version in parentheses.
        tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -qx "$needed" ||
            fail "the package does not depend on $needed"
    done
    dpkg-deb -f "$deb" Recommends | tr ',' '\n' | sed 's/^ *//; s/ .*//' |
        grep -qx qt6-translations-l10n || fail "the package does not recommend qt6-translations-l10n"

    root=$work/root
    dpkg-deb -x "$deb" "$root"
    check_tree "$root" usr/bin usr/share usr/share/man usr/share/doc/zuro

    # The packaged runner works from the unpacked tree: on a program of its own, and on every
    # packaged example, which must be a program it can open and run (the examples may ask
    # for input, fail on purpose or loop, so only a file it cannot run is a fault).
    runner=$root/usr/bin/zuro-run
    make_program "$work/answer.ZUR"
    [ "$("$runner" "$work/answer.ZUR")" = 42 ] || fail "the packaged zuro-run does not run a program"
    for example in "$root"/usr/share/zuro/examples/*.ZUR; do
        [ -e "$example" ] || continue
        status=0
        "$runner" --seed 1 --max-steps 10000 "$example" </dev/null >/dev/null 2>"$work/example.err" ||
            status=$?
        [ "$status" -ne 2 ] || fail "the packaged zuro-run cannot run ${example##*/}: $(cat "$work/example.err")"
    done
    ;;

*)
    echo "unknown part '$part'" >&2
    exit 2
    ;;
esac
finish
