// A form of the site posted as a browser posts it: its page fetched first, for the form cookie
// and the token the page puts in the form.
#pragma once

#include <httplib.h>

#include <regex>
#include <string>

namespace servertest {

// `path` is the form's action (/signup, /user/login, /password); `body` its fields, url-encoded.
template <class Client>
httplib::Result postSiteForm(Client&& client, const std::string& path, const std::string& body) {
    const std::string page = path == "/user/login" ? "/user/default.asp" : path;
    httplib::Headers headers;
    std::string token;
    if (auto shown = client.Get(page)) {
        const std::string setCookie = shown->get_header_value("Set-Cookie");
        headers.emplace("Cookie", setCookie.substr(0, setCookie.find(';')));
        std::smatch m;
        if (std::regex_search(shown->body, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")))
            token = m[1];
    }
    return client.Post(path, headers, body + "&csrf=" + token, "application/x-www-form-urlencoded");
}

}  // namespace servertest
