/*
 * Compiles a vertex and a fragment source, links them and keeps the program id in _program. Build
 * releases the previous program first and stores the new id only after a successful link, so a
 * failed build leaves the id at 0. Compile reports its problem through a string, which Build logs,
 * and link errors are logged directly.
 */
#include "engine/render/ShaderProgram.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/render/GlContext.h"

namespace ff {
namespace {

// Without a newline, find returns npos and substr keeps the whole log.
std::string FirstLine(const std::string& log) {
    std::string line = log.substr(0, log.find('\n'));
    return line.empty() ? "no details" : line;
}

GLuint Compile(GLenum stage, const char* source, const std::string& name, std::string& problem) {
    // GLSL ES needs its version line; desktop 330 core accepts precision statements and ignores them.
    const char* header = epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\n";
    // The version line must come before any other statement, so it is the first of the three
    // strings GL joins. Null lengths mean each string is null-terminated.
    const char* sources[] = {header, "precision highp float;\n", source};
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 3, sources, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminator. At least one zero byte is kept, so an empty log
    // still reads as a valid C string.
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    glDeleteShader(shader);
    problem = "render: the " + name + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
              " shader does not compile: " + FirstLine(log.data());
    return 0;
}

}  // namespace

ShaderProgram::~ShaderProgram() { Release(); }

void ShaderProgram::Release() {
    // Without a context the program went with it, and a GL call would abort.
    if (_program && HasCurrentGlContext()) glDeleteProgram(_program);
    _program = 0;
}

bool ShaderProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    Release();
    std::string problem;
    GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, name, problem);
    // Skipped after a vertex failure, so problem holds one message.
    GLuint fragment = vertex ? Compile(GL_FRAGMENT_SHADER, fragmentSource, name, problem) : 0;
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        Log::Error(problem);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // GL only marks attached shaders for deletion; they are freed together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteProgram(program);
        Log::Error("render: the " + name + " shaders do not link: " + FirstLine(log.data()));
        return false;
    }
    _program = program;
    return true;
}

}  // namespace ff
