/* Plays one file through the Windows libmpv without picture or sound and says what it found:
 * proves that the DLLs load together and that the demuxer and decoders a stream needs are in.
 * Exits 0 only when the file was loaded and played to its end. Run by `windows-sdk --verify`. */
#include <mpv/client.h>
#include <stdio.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: mpv-play <file>\n");
        return 2;
    }
    mpv_handle *mpv = mpv_create();
    if (!mpv)
        return 2;
    mpv_set_option_string(mpv, "config", "no");
    mpv_set_option_string(mpv, "vo", "null");
    mpv_set_option_string(mpv, "ao", "null");
    if (mpv_initialize(mpv) < 0)
        return 2;
    const char *load[] = {"loadfile", argv[1], NULL};
    mpv_command(mpv, load);

    int loaded = 0, status = 1;
    for (;;) {
        mpv_event *event = mpv_wait_event(mpv, 60);
        if (event->event_id == MPV_EVENT_NONE) {
            printf("%s: no end within a minute\n", argv[1]);
            break;
        }
        if (event->event_id == MPV_EVENT_FILE_LOADED) {
            loaded = 1;
            char *format = mpv_get_property_string(mpv, "file-format");
            char *video = mpv_get_property_string(mpv, "video-format");
            char *audio = mpv_get_property_string(mpv, "audio-codec-name");
            printf("%s: %s, video %s, audio %s\n", argv[1], format ? format : "-",
                   video ? video : "-", audio ? audio : "-");
            mpv_free(format);
            mpv_free(video);
            mpv_free(audio);
        }
        if (event->event_id == MPV_EVENT_END_FILE) {
            mpv_event_end_file *end = event->data;
            if (loaded && end->reason == MPV_END_FILE_REASON_EOF)
                status = 0;
            else
                printf("%s: ended early (%s)\n", argv[1], mpv_error_string(end->error));
            break;
        }
    }
    mpv_terminate_destroy(mpv);
    return status;
}
