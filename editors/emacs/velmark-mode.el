;;; velmark-mode.el --- Major mode for Velmark radio-network map files  -*- lexical-binding: t; -*-

;; Keywords: data, languages
;; Package-Requires: ((emacs "28.1"))

;; This file is part of velmark-tools.

;;; Commentary:

;; Map files (velmark*.txt, VELMARKD.TXT) hold one station a line:
;;
;;   CALLSIGN,LOCATOR,TYPE,FREQUENCY,RADIUS,(LINKS),COMMENT
;;
;; in code page 437 with CR LF line ends.  This mode shows each field in a
;; face of its own, reads and writes the files in that code page and with
;; those line ends, and starts velmark-lsp through eglot, which shows
;; velcheck's faults, offers velfix's repairs and formats as keldoran sorts.
;;
;; Put this file on the `load-path' and (require 'velmark-mode).  The
;; header block is set with `velmark-settings', for instance
;;
;;   (setq velmark-settings '(:headerLines 4))

;;; Code:

(require 'cl-lib)
(require 'eieio)

(defgroup velmark nil
  "Velmark radio-network map files."
  :group 'data)

(defcustom velmark-settings nil
  "The settings of velmark-lsp, a plist: `:headerLines' (a number),
`:headerWord' (a string, which wins over `:headerLines') and
`:encoding' (\"cp437\" or \"latin1\", the code page of the files' bytes).
They go to the server as its initialization options and as the section
`velmark' of the workspace configuration, where a project's own
`eglot-workspace-configuration' comes first."
  :type '(plist :key-type (choice (const :headerLines) (const :headerWord) (const :encoding))
                :value-type (choice integer string)))

(defcustom velmark-server-command '("velmark-lsp")
  "The command that starts velmark-lsp, a program and its arguments."
  :type '(repeat string))

(defcustom velmark-eglot-ensure t
  "Whether a map file's buffer starts velmark-lsp through eglot."
  :type 'boolean)

(defface velmark-callsign '((t :inherit font-lock-variable-name-face))
  "Face of a station line's callsign.")
(defface velmark-locator '((t :inherit font-lock-string-face))
  "Face of a station line's locator.")
(defface velmark-type '((t :inherit font-lock-constant-face))
  "Face of a station line's type.")
(defface velmark-frequency '((t :inherit font-lock-constant-face))
  "Face of a station line's frequency.")
(defface velmark-radius '((t :inherit font-lock-constant-face))
  "Face of a station line's radius.")
(defface velmark-links '((t :inherit font-lock-type-face))
  "Face of a station line's link list.")
(defface velmark-link-mark '((t :inherit font-lock-builtin-face))
  "Face of a link-type mark in the link list.")
(defface velmark-comment '((t :inherit font-lock-comment-face))
  "Face of a station line's comment.")
(defface velmark-delimiter '((t :inherit shadow))
  "Face of the commas and brackets between the fields.")

(defconst velmark--line-regexp
  ;; Each field is known by its place: the first five end at a comma, the
  ;; link list at its `)', and a line cut short shows the fields it has.
  ;; What stands between the `)' and the next comma is not read.  The line
  ;; end is part of the match, so that no match is empty: font-lock steps
  ;; over an empty one, which fails at the end of the buffer.
  (concat "^\\([^,\n]*\\)"
          "\\(?:\\(,\\)\\([^,\n]*\\)"
          "\\(?:\\(,\\)\\([^,\n]*\\)"
          "\\(?:\\(,\\)\\([^,\n]*\\)"
          "\\(?:\\(,\\)\\([^,\n]*\\)"
          "\\(?:\\(,[ \t]*(\\)\\([^)\n]*\\)\\()\\)"
          "\\(?:\\([^,\n]*,\\)\\(.*\\)\\)?"
          "\\)?\\)?\\)?\\)?\\)?\n?")
  "A station line, each field a group.")

(defun velmark--links-limit ()
  "Move to the link list of the line just matched; return its end.
Without a list, move to the line's end, where no mark is looked for."
  (if (match-beginning 11)
      (progn (goto-char (match-beginning 11)) (match-end 12))
    (end-of-line)
    nil))

(defconst velmark-font-lock-keywords
  `((,velmark--line-regexp
     (1 'velmark-callsign)
     (2 'velmark-delimiter nil t) (3 'velmark-locator nil t)
     (4 'velmark-delimiter nil t) (5 'velmark-type nil t)
     (6 'velmark-delimiter nil t) (7 'velmark-frequency nil t)
     (8 'velmark-delimiter nil t) (9 'velmark-radius nil t)
     (10 'velmark-delimiter nil t) (11 'velmark-links nil t) (12 'velmark-delimiter nil t)
     (13 'velmark-delimiter nil t) (14 'velmark-comment nil t)
     ;; A mark is the last character of a link, before its comma or the `)'.
     ("\\([!#$%&@]\\)[ \t]*[,)]"
      (velmark--links-limit) (goto-char (match-end 0))
      (1 'velmark-link-mark t))))
  "Faces of the fields of a station line.")

(defun velmark--eglot-ensure ()
  "Start velmark-lsp for the buffer when `velmark-eglot-ensure' says so."
  (when (and velmark-eglot-ensure (fboundp 'eglot-ensure))
    (eglot-ensure)))

;;;###autoload
(define-derived-mode velmark-mode text-mode "Velmark"
  "Major mode for Velmark map files: one station a line,
CALLSIGN,LOCATOR,TYPE,FREQUENCY,RADIUS,(LINKS),COMMENT."
  (setq-local font-lock-defaults '(velmark-font-lock-keywords t))
  ;; A file is written back as it was read: a last line without CR LF, or a
  ;; Ctrl-Z at the end, stays so.
  (setq-local require-final-newline nil))

(add-hook 'velmark-mode-hook #'velmark--eglot-ensure)

;;;###autoload
(progn
  (add-to-list 'auto-mode-alist '("/velmark[^/]*\\.txt\\'" . velmark-mode))
  (add-to-list 'auto-mode-alist '("/VELMARKD\\.TXT\\'" . velmark-mode)))

;;;###autoload
(defun velmark--coding-system (_arguments)
  "The coding system of a map file, as `velmark-settings' gives its code page."
  (if (equal (plist-get velmark-settings :encoding) "latin1") 'iso-latin-1-dos 'cp437-dos))

;;;###autoload
(progn
  (modify-coding-system-alist 'file "/velmark[^/]*\\.txt\\'" #'velmark--coding-system)
  (modify-coding-system-alist 'file "/VELMARKD\\.TXT\\'" #'velmark--coding-system))

;;; The language server through eglot.

(defvar eglot-server-programs)
;; Made by the `defclass' below, which the compiler of Emacs 28 does not see
;; as defining it when the class waits for eglot.
(declare-function velmark-eglot-server--eieio-childp "velmark-mode")

(defun velmark--section ()
  "The section `velmark' of the settings, as JSON's empty object when empty."
  (or velmark-settings (make-hash-table)))

(with-eval-after-load 'eglot
  (defclass velmark-eglot-server (eglot-lsp-server) ()
    :documentation "velmark-lsp, which takes `velmark-settings'.")

  (cl-defmethod eglot-initialization-options ((_server velmark-eglot-server))
    (list :velmark (velmark--section)))

  (cl-defmethod eglot-handle-request
    ((_server velmark-eglot-server) (_method (eql workspace/configuration)) &key items)
    ;; A project's `eglot-workspace-configuration' answers first; the
    ;; section it leaves out comes from `velmark-settings'.
    (let ((answers (cl-call-next-method)))
      (cl-map 'vector
              (lambda (item answer)
                (if (and (null answer) (equal (plist-get item :section) "velmark"))
                    (velmark--section)
                  answer))
              items answers)))

  (add-to-list 'eglot-server-programs
               '(velmark-mode . velmark--eglot-contact)))

(defun velmark--eglot-contact (_interactive)
  "How eglot starts velmark-lsp: `velmark-server-command', as it is now."
  (cons 'velmark-eglot-server velmark-server-command))

(provide 'velmark-mode)

;;; velmark-mode.el ends here
