# Source lists of the `app` library by layer, defined once. The fuzzers and the benchmarks link
# the lower layers from here instead of naming app files themselves.
set(TELUMA_APP_SRC_DIR ${CMAKE_CURRENT_LIST_DIR}/src)
set(TELUMA_PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR}/platform)

# text.cpp: the texts the Windows calls build, plain string work compiled everywhere.
if(WIN32)
  set(TELUMA_PLATFORM_SOURCES ${TELUMA_PLATFORM_DIR}/platform.h ${TELUMA_PLATFORM_DIR}/text.cpp
      ${TELUMA_PLATFORM_DIR}/win.cpp)
  set(TELUMA_PLATFORM_LIBS dwmapi wintrust shell32 advapi32)
else()
  set(TELUMA_PLATFORM_SOURCES ${TELUMA_PLATFORM_DIR}/platform.h ${TELUMA_PLATFORM_DIR}/text.cpp
      ${TELUMA_PLATFORM_DIR}/posix.cpp)
  set(TELUMA_PLATFORM_LIBS)
endif()

# core: the JSON reader, results, state files (Qt Core only) ...
set(TELUMA_CORE_SOURCES
  core/json.h core/json.cpp core/json_text.h
  core/result.h
  core/statefile.h core/statefile.cpp)

# ... and what only the app links: the build's compiled-in configuration and the HTTP factory
# (Qt Network and Qml).
set(TELUMA_CORE_APP_SOURCES core/config.h core/config.cpp core/log.h core/log.cpp core/rede.h core/rede.cpp
  core/off_thread.h)

# model: panel replies decoded into typed values (Qt Core only).
set(TELUMA_MODEL_SOURCES
  model/xt_decode.h model/xt_decode.cpp
  model/epg.h model/epg.cpp
  model/item_map.h model/item_map.cpp
  model/vod_info.h model/vod_info.cpp
  model/sports_data.h model/sports_data.cpp
  model/posters.h model/posters.cpp)

# The stores whose files the fuzzers read (Qt Core only).
set(TELUMA_STORE_SOURCES
  services/som.h services/som.cpp
  services/track_language.h services/track_language.cpp
  services/favorites.h services/favorites.cpp)

list(TRANSFORM TELUMA_CORE_SOURCES PREPEND ${TELUMA_APP_SRC_DIR}/)
list(TRANSFORM TELUMA_CORE_APP_SOURCES PREPEND ${TELUMA_APP_SRC_DIR}/)
list(TRANSFORM TELUMA_MODEL_SOURCES PREPEND ${TELUMA_APP_SRC_DIR}/)
list(TRANSFORM TELUMA_STORE_SOURCES PREPEND ${TELUMA_APP_SRC_DIR}/)
