// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11Extensions.h"

#include "platform/x11/X11Reply.h"

#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/xfixes.h>
#include <xcb/xinerama.h>
#include <xcb/xinput.h>

// xkb.h names a field `explicit`, a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace vesk::platform {

namespace {

// This reads xcb's cached QueryExtension answer. Missing or absent data gives a default Extension
// with present false, and the version stays 0.0 until a later request.
X11Extensions::Extension dataOf(xcb_connection_t* connection, xcb_extension_t* id)
{
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, id);
    if (!data || !data->present)
        return {};
    return {true, data->major_opcode, data->first_event, 0, 0};
}

// The version in the answer to a QueryVersion request, when there is one.
template <typename Reply>
void grant(X11Extensions::Extension& extension, Reply* answer)
{
    // When there is no answer (an error or a lost reply), the version stays 0.0, so atLeast fails
    // for every wanted version.
    if (const X11Reply<Reply> reply{answer}) {
        extension.major = reply->major_version;
        extension.minor = reply->minor_version;
    }
}

} // namespace

// xcb drops the connection when asked to send a request of an extension the
// server lacks: each question goes only to one that is there.
X11Extensions X11Extensions::probe(xcb_connection_t* c, bool xkbAnnounced)
{
    // All six QueryExtension requests go out before any answer is awaited, so the dataOf calls
    // below cost one round trip together.
    for (xcb_extension_t* id :
         {&xcb_input_id, &xcb_xkb_id, &xcb_randr_id, &xcb_xinerama_id, &xcb_xfixes_id, &xcb_res_id})
        xcb_prefetch_extension_data(c, id);
    X11Extensions e;
    e.xinput = dataOf(c, &xcb_input_id);
    e.xkb = dataOf(c, &xcb_xkb_id);
    e.randr = dataOf(c, &xcb_randr_id);
    e.xinerama = dataOf(c, &xcb_xinerama_id);
    e.xfixes = dataOf(c, &xcb_xfixes_id);
    e.resources = dataOf(c, &xcb_res_id);

    xcb_input_xi_query_version_cookie_t xinput{};
    xcb_randr_query_version_cookie_t randr{};
    xcb_xfixes_query_version_cookie_t xfixes{};
    xcb_res_query_version_cookie_t resources{};
    xcb_xkb_use_extension_cookie_t xkb{};
    // When the connection's owner has already announced XKB, a second UseExtension is not sent,
    // and the header's version is assumed instead.
    const bool asksXkb = e.xkb.present && !xkbAnnounced;
    // The cookies of absent extensions stay zeroed, and their replies are read only under the same
    // present test.
    if (e.xinput.present)
        xinput = xcb_input_xi_query_version(c, 2, 4);
    if (e.randr.present)
        randr = xcb_randr_query_version(c, 1, 5);
    if (e.xfixes.present)
        xfixes = xcb_xfixes_query_version(c, 5, 0);
    if (e.resources.present)
        resources = xcb_res_query_version(c, 1, 2);
    if (asksXkb)
        xkb = xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION);

    // The replies are taken only after every version request has been sent, so the server answers
    // them in one round trip.
    if (e.xinput.present)
        grant(e.xinput, xcb_input_xi_query_version_reply(c, xinput, nullptr));
    if (e.randr.present)
        grant(e.randr, xcb_randr_query_version_reply(c, randr, nullptr));
    if (e.xfixes.present)
        grant(e.xfixes, xcb_xfixes_query_version_reply(c, xfixes, nullptr));
    if (e.resources.present) {
        // X-Resource names its version fields server_major and server_minor, so grant, which reads
        // major_version and minor_version, does not fit it.
        if (const X11Reply<xcb_res_query_version_reply_t> reply{xcb_res_query_version_reply(c, resources, nullptr)}) {
            e.resources.major = reply->server_major;
            e.resources.minor = reply->server_minor;
        }
    }
    if (asksXkb) {
        const X11Reply<xcb_xkb_use_extension_reply_t> reply(xcb_xkb_use_extension_reply(c, xkb, nullptr));
        // An answer with supported false leaves the version at 0.0, which the gesture tap reads as
        // no usable XInput-style version.
        if (reply && reply->supported) {
            e.xkb.major = reply->serverMajor;
            e.xkb.minor = reply->serverMinor;
        }
    } else if (e.xkb.present) {
        // This is the version the xcb library was built with, the one the owner's connection
        // announced.
        e.xkb.major = XCB_XKB_MAJOR_VERSION;
        e.xkb.minor = XCB_XKB_MINOR_VERSION;
    }
    return e;
}

X11Extensions::Extension X11Extensions::probeXInput(xcb_connection_t* c)
{
    // Without a prefetch, this waits for the extension data and then for the version, one after
    // the other: two round trips.
    Extension xinput = dataOf(c, &xcb_input_id);
    if (xinput.present)
        grant(xinput, xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 4), nullptr));
    return xinput;
}

} // namespace vesk::platform
