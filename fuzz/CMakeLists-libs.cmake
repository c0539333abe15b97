# Fuzz targets for the version page, the lesson cutter, word picking and the character loader. Included from
# fuzz/CMakeLists.txt; each target links the project library that holds the code it feeds.
marvolen_fuzz_target(version_page version_page_fuzz.cpp shell)
marvolen_fuzz_target(lesson_cutter lesson_cutter_fuzz.cpp library)
marvolen_fuzz_target(word_picking word_picking_fuzz.cpp startup)
marvolen_fuzz_target(character_loader character_loader_fuzz.cpp platform_characters)
