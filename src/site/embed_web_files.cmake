# Writes site_assets.cpp: the site's web files (viewer.js, index.js, site.css, NOTICE.txt) as
# string literals, so that fenxtool carries them and a site needs nothing beside the program.
# cmake -DOUTPUT=... -DINPUTS="a|b" -P embed_web_files.cmake
set(text "// Generated from src/site/web/ by embed_web_files.cmake: do not edit.\n#include \"site/site_writer.h\"\n\nnamespace fenx::site {\n\nconst SiteAsset kSiteAssets[] = {\n")
set(count 0)
string(REPLACE "|" ";" INPUTS "${INPUTS}")
foreach(input IN LISTS INPUTS)
  get_filename_component(name ${input} NAME)
  file(READ ${input} content)
  if(content MATCHES "\\)fenxweb\"")
    message(FATAL_ERROR "${input} holds the literal's end marker")
  endif()
  string(APPEND text "    {\"${name}\", R\"fenxweb(${content})fenxweb\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
string(APPEND text "};\nconst size_t kSiteAssetCount = ${count};\n\n}  // namespace fenx::site\n")
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
