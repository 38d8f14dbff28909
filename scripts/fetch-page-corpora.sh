#!/usr/bin/env bash
# Rebuilds the real-page corpora that build/bench/bench_RealPageCorpus reads:
#
#   DIR/recipe-pages/SOURCE/*.html  recipe pages as saved, with their JSON-LD or microdata recipe
#                                    (the benchmark strips that data and keeps it as the answer)
#   DIR/other-pages/SOURCE/**.html  pages that hold no recipe: documentation and articles
#   DIR/SOURCES                      where each folder came from (commit or package version)
#
# The recipe pages are the saved pages in the tests of other open-source recipe projects, each
# repository taken at a pinned commit; the other pages come from Debian documentation packages
# (downloaded with apt-get, unpacked, never installed) and from an article extractor's test pages.
#
# Usage: scripts/fetch-page-corpora.sh [--dir DIR] [--git-mirrors DIR]
#   --dir DIR          where the corpora go (default: $CUVO_PAGE_CORPORA, else
#                      ${XDG_CACHE_HOME:-~/.cache}/cuvo/corpora); its old contents are replaced
#   --git-mirrors DIR  read each repository OWNER/NAME from the bare git directory
#                      DIR/OWNER+NAME/repo instead of cloning it
# Needs git, apt-get (with its package lists updated), dpkg-deb and sha256sum.
set -euo pipefail

dir=${CUVO_PAGE_CORPORA:-${XDG_CACHE_HOME:-$HOME/.cache}/cuvo/corpora}
mirrors=
while (($#)); do
    case $1 in
    --dir) dir=$2; shift 2 ;;
    --git-mirrors) mirrors=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$dir"
rm -rf "$dir/recipe-pages" "$dir/other-pages" "$dir/SOURCES"
: >"$dir/SOURCES"

# The git directory of OWNER/NAME holding COMMIT: the mirror's, or a shallow fetch of the commit.
git_dir() {
    local repo=$1 commit=$2
    if [[ -n $mirrors ]]; then
        echo "$mirrors/${repo/\//+}/repo"
        return
    fi
    local into="$work/git/${repo/\//+}"
    if [[ ! -d $into ]]; then
        git init -q --bare "$into"
        git --git-dir="$into" fetch -q --depth 1 "https://github.com/$repo.git" "$commit"
    fi
    echo "$into"
}

# Copies the files of OWNER/NAME at COMMIT whose paths match the extended regular expression into
# DIR/KIND/SOURCE, named by the sed expression NAMING applied to each path. A file with the same
# bytes as one copied before into the same folder is left out, and so is one smaller than
# MINIMUM bytes when that is given.
take() {
    local repo=$1 commit=$2 pattern=$3 naming=$4 kind=$5 source=$6 minimum=${7:-0}
    local gd target path name
    gd=$(git_dir "$repo" "$commit")
    target="$dir/$kind/$source"
    mkdir -p "$target"
    declare -A seen=()
    while IFS= read -r path; do
        name=$(sed -E "$naming" <<<"$path")
        git --git-dir="$gd" show "$commit:$path" >"$target/$name"
        sum=$(sha256sum <"$target/$name" | cut -c1-64)
        if [[ -n ${seen[$sum]:-} || $(stat -c %s "$target/$name") -lt $minimum ]]; then
            rm "$target/$name"
        else
            seen[$sum]=1
        fi
    done < <(git --git-dir="$gd" ls-tree -r --name-only "$commit" | grep -E "$pattern")
    echo "$kind/$source: $repo at $commit, $(find "$target" -type f | wc -l) pages" |
        tee -a "$dir/SOURCES"
}

base='s#.*/##'
# A self-hosted recipe manager in Go: pages saved from the sites its scraper supports.
take reaper47/recipya b8630d2532287ae033206199f61cab1517d24c5d \
    '^internal/scraper/testdata/[^/]+\.html$' "$base" recipe-pages recipya
# Two self-hosted recipe managers in Python.
# Their hand-cut snippets that hold little but the recipe data are left out.
take TandoorRecipes/recipes d206eddbd32bd3c40feff70ad780b0f91f325eaa \
    '^cookbook/tests/(other/test_data/[^/]+|resources/websites/(micro_data_[0-9]+|ld_json_itemList))\.html$' \
    "$base" recipe-pages tandoor
take mealie-recipes/mealie b5643a9399465d8b4ea339e7a6639df2d697741b \
    '^tests/data/html/[^/]+\.html$' "$base" recipe-pages mealie
# A Ruby recipe parser's fixtures (microdata pages among them), named by their folder too.
take iancanderson/hangry 3110cdaeaf5b35476ecdfef2e1e5704f2fb84e1f \
    '^spec/fixtures/.*\.html$' 's#^spec/fixtures/##; s#/#-#g' recipe-pages hangry
# A PHP structured-data reader's real articles (its recipe pages are cut down to their data).
take audriga/html2jsonld-php 2c57b704803c1930bfb40b32c0fab997dd61cf46 \
    '^tests/resources/(jsonld-article-zeit|jsonld-website-real-example|mixed-jsonld-microdata)\.html$' \
    "$base" other-pages html2jsonld
# An article extractor's test pages: news, blogs, wikis, forums, how-to articles; not its
# hand-written snippets of a few lines.
take mozilla/readability ab4027a8b37669745016869a37a504727992b2ba \
    '^test/test-pages/[^/]+/source\.html$' 's#^test/test-pages/([^/]+)/source\.html$#\1.html#' \
    other-pages readability 5000

# Debian documentation: Sphinx, AsciiDoc, DocBook and hand-written HTML, several languages.
packages=(python3.11-doc git-doc debian-reference-en debian-handbook postgresql-doc-15 sqlite3-doc)
mkdir -p "$work/debs"
chmod a+rx "$work" && chmod a+rwx "$work/debs" # apt-get downloads as its own user
(cd "$work/debs" && apt-get download -q "${packages[@]}" >/dev/null)
for package in "${packages[@]}"; do
    deb=$(ls "$work/debs/${package}"_*.deb)
    mkdir -p "$work/unpacked/$package"
    dpkg-deb -x "$deb" "$work/unpacked/$package"
    target="$dir/other-pages/$package"
    mkdir -p "$target"
    # Links to pages of other packages, and the same page linked in twice, are left out. Pages
    # keep their paths under /usr/share/doc (or /usr/share).
    (cd "$work/unpacked/$package/usr/share" &&
        find . -type f \( -name '*.html' -o -name '*.htm' \) -print0 |
        tar --null -T - -cf - --transform 's#^\./##' --transform 's#^doc/##') | tar -xf - -C "$target"
    echo "other-pages/$package: Debian package $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version), $(find "$target" -type f | wc -l) pages" |
        tee -a "$dir/SOURCES"
done

echo "corpora in $dir"
