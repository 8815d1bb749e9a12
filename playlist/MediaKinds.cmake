# The kinds of media files the player takes, the one list from which the folder masks, the kinds a
# drop takes, the open dialogs' filter, the MIME types MPRIS names and the desktop entry's MimeType
# line all come (CMake makes MediaKinds.h and the desktop entry from it).
#
# One kind a line: the extension; "media" or "playlist" (expanded into its entries); how a drop
# takes it: "letters" (a name ending in these three letters, dot or not, as the player always
# took its own kinds), "extension" (by the extension, in any case) or "no"; then its MIME types.
# The order is the folder's: the player's own eight kinds first, in their designed order, then the
# formats common on Linux that the engine plays as well (those a drop takes by "extension").
set(MEDIA_KINDS
    "mp3  media    letters   audio/mpeg audio/x-mp3"
    "avi  media    no        video/x-msvideo"
    "wav  media    letters   audio/wav audio/x-wav"
    "wma  media    letters   audio/x-ms-wma"
    "mid  media    letters   audio/midi"
    "cda  media    letters"
    "m3u  playlist letters   audio/x-mpegurl audio/mpegurl"
    "mpg  media    letters   video/mpeg"
    "ogg  media    extension audio/ogg audio/x-vorbis+ogg"
    "oga  media    extension audio/ogg"
    "opus media    extension audio/x-opus+ogg"
    "flac media    extension audio/flac audio/x-flac"
    "m4a  media    extension audio/mp4 audio/x-m4a"
    "aac  media    extension audio/aac"
    "wv   media    extension audio/x-wavpack"
    "ape  media    extension audio/x-ape"
    "mka  media    extension audio/x-matroska"
    "mp4  media    extension video/mp4"
    "mkv  media    extension video/x-matroska"
    "webm media    extension video/webm audio/webm"
    "midi media    extension audio/midi"
    "rmi  media    extension"
    "m3u8 playlist extension audio/x-mpegurl"
)

# MEDIA_KINDS_HEADER: the table as C++ initialisers; MEDIA_MIME_TYPES: every MIME type once, in
# the table's order.
set(MEDIA_KINDS_HEADER "")
set(MEDIA_MIME_TYPES "")
foreach(kind IN LISTS MEDIA_KINDS)
    string(REGEX REPLACE " +" ";" fields "${kind}")
    list(POP_FRONT fields extension role drop)
    if(NOT role MATCHES "^(media|playlist)$" OR NOT drop MATCHES "^(letters|extension|no)$")
        message(FATAL_ERROR "MediaKinds.cmake: cannot read the kind \"${kind}\"")
    endif()
    string(REPLACE ";" " " types "${fields}")
    string(APPEND MEDIA_KINDS_HEADER
        "    {\"${extension}\", MediaRole::${role}, DropTakes::${drop}, \"${types}\"},\n")
    list(APPEND MEDIA_MIME_TYPES ${fields})
endforeach()
list(REMOVE_DUPLICATES MEDIA_MIME_TYPES)
