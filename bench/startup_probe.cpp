// Starts a program and watches the X server from outside: the time from exec
// until its first window is mapped and shows the expected pixels, and the
// program's peak resident memory at that moment. The program itself is not
// changed and prints nothing for this.
// Usage: startup_probe X,Y,RRGGBB [X,Y,RRGGBB ...] -- PROGRAM
// Prints: milliseconds peak-KiB
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Point {
    int x;
    int y;
    unsigned long rgb;
};

using Clock = std::chrono::steady_clock;

// Fetches one pixel per point, at coordinates relative to the window, and stops at the first that
// differs or cannot be read. An empty list would count as shown, which is why main refuses to
// start without a point.
bool shows(Display *display, Window window, const std::vector<Point> &points)
{
    for (const Point &point : points) {
        XImage *image = XGetImage(display, window, point.x, point.y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        // Only the low 24 bits are compared, so a pixel of 0xff3366cc matches a point given as
        // 3366cc.
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        if (pixel != point.rgb)
            return false;
    }
    return true;
}

// Reads the kernel's high-water mark of resident memory, or gives -1 if the file or the line is
// not there. Call it before the process is killed and reaped, since its /proc entry goes away with
// it.
long peakKiB(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    FILE *status = std::fopen(path, "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}

// A window we cannot read yet (not viewable) is no error, only not painted.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<Point> points;
    int at = 1;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        Point point {};
        if (std::sscanf(argv[at], "%d,%d,%lx", &point.x, &point.y, &point.rgb) != 3) {
            std::fprintf(stderr, "startup_probe: not a point: %s\n", argv[at]);
            return 2;
        }
        points.push_back(point);
    }
    if (points.empty() || at + 1 >= argc) {
        std::fputs("usage: startup_probe X,Y,RRGGBB [...] -- PROGRAM [ARGS]\n", stderr);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("startup_probe: cannot open the display\n", stderr);
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execv(argv[at + 1], argv + at + 1);
        _exit(127);
    }

    // A start that never shows its picture must end; how long a slow one took
    // is the figure, so the limit stretches with a busy machine.
    const char *scale = std::getenv("QUORBEL_TEST_TIME_SCALE");
    const Clock::time_point deadline
        = start + std::chrono::seconds(30) * std::max(1, scale ? std::atoi(scale) : 1);
    std::vector<Window> mapped;
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect)
                mapped.push_back(event.xmap.window);
        }
        for (Window window : mapped) {
            if (shows(display, window, points)) {
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                const long kib = peakKiB(pid);
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
                std::printf("%.1f %ld\n", ms, kib);
                return 0;
            }
        }
        if (mapped.empty()) {
            pollfd connection { ConnectionNumber(display), POLLIN, 0 };
            poll(&connection, 1, 50);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fputs("startup_probe: the program ended before it showed the pixels\n", stderr);
            return 1;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::fputs("startup_probe: no window showed the pixels within 30 s\n", stderr);
    return 1;
}
