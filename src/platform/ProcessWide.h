#pragma once

// The one place of the few services that stay process-wide (the clock, the message boxes, the window system, the
// OS version, the page opener, the main window's services): the instance set for the run, which tests replace
// with their fakes, else a default made on first use. New code takes its services through its constructor.
template <class Service> class ProcessWide
{
public:
    template <class Default> static Service &current()
    {
        static Default fallback;
        return s_current ? *s_current : fallback;
    }

    static void setCurrent(Service *service) { s_current = service; }

private:
    inline static Service *s_current = nullptr;
};
